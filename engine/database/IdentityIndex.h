#pragma once

namespace zentrel {

class SqlDatabase;

// The unique index on the keywords' identities ("Normalized"), on which every addition's
// ON CONFLICT rests. Another SQLite client or an older build may leave it non-unique or without
// it, with one identity then held by several rows.
class IdentityIndex {
public:
    // Whether Keyword has a unique index on Normalized alone, in the column's collation.
    static bool isUnique(const SqlDatabase& project);
    // Gives such a project its unique index back, at every open: the keywords of one identity
    // are merged as the re-key merges them (ProjectReKey), then the index is made, in one
    // transaction. A failure leaves the file as it was and raises IndexBuild's error.
    static void ensure(const SqlDatabase& project);
};

} // namespace zentrel
