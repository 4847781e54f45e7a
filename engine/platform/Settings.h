#pragma once

#include "engine/platform/Setting.h"

namespace zentrel {

// Every value the program and the engine keep under the program's registry key, each named once
// with its root, type and what it reads as when absent. All are the current user's but the cache's
// path.
class Settings {
public:
    // Start-up and the main window.
    static TextSetting cache();                   // local machine: the cache database's path
    static TextSetting project();                 // the project database's path
    static NumberSetting searchesCountInterval(); // seconds
    static TextSetting rankMode();                // "Advanced" or "Simple"
    static TextSetting firstStart();              // the date and time of the last start
    // "Top", "Left", "Width" or "Height" of the window, in twips.
    static NumberSetting window(const QString& edge);

    // Keyword pages: -1 once the user asked not to see the keywords-moved message again.
    static NumberSetting noMovedMessage();

    // The export dialog's choices, under their own subkey: "True" or "False" for the boxes.
    static QString exportKey();
    static TextSetting exportKeyword();
    static TextSetting exportSearches();
    static TextSetting exportRelevancy();
    static TextSetting exportScore();
    static TextSetting exportDelimiter();
    static TextSetting exportFieldNames();
    static TextSetting exportTextQualifier();

    // Hosts, each with an optional port; an empty value reads as the default host.
    static TextSetting searchHost();  // the research engine's search engine
    static TextSetting suggestHost(); // the suggestion service
    static TextSetting feedbackHost();
    // The search engine of the n-th (1 to kSearchEngines) search-results menu item.
    static TextSetting searchEngineHost(int n);
    static constexpr int kSearchEngines = 7;

    // A host setting's host: the environment variable when set, else the trimmed setting when not
    // empty, else the setting's default.
    static QString hostOf(const TextSetting& setting, const char* variable = nullptr);
};

} // namespace zentrel
