#pragma once

namespace zentrel {

class SqlDatabase;

// Brings the keys of a project written before keys took their stored form (StoredKeys) to it.
class ProjectReKey {
public:
    // Re-keys the identities of the keywords unless the file was re-keyed before, and gives the
    // shown spellings that an earlier build folded their final sigma back, once; needs the
    // group tables. Keywords whose identities become one are merged into the one that holds the
    // identity already (else the first): it takes the highest relevancy, every group
    // membership and operation of the others, the newest search count and the latest lookup
    // date; the others go. In one transaction (the caller's when it has one). True when a key
    // changed.
    static bool upgrade(const SqlDatabase& project);
    // Merges the keywords whose identities are one by the same rules, each group into its first
    // keyword, whatever their keys' form. Inside the caller's transaction.
    static void mergeSameIdentities(const SqlDatabase& project);
};

} // namespace zentrel
