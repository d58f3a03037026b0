#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text rules of the PostgreSQL engine behind CAdoConnection, kept apart from libpq so
// they can be tested without a server.
namespace vth::pgsql {

// Whether a name handed to ConnectAccess is a server URI ("postgresql://..." or
// "postgres://...") rather than a file path. A file of such a name is reached as "./...".
bool IsServerUri(std::string_view name);

// The program's `?` marks as $1..$n, leaving marks inside quoted literals, quoted names
// and comments alone. `count` is the number of marks translated.
struct Translated {
    std::string text;
    std::size_t count = 0;
};
Translated TranslatePlaceholders(std::string_view sql);

// The URI with any password taken out: the user-info part "user:secret@" and a
// "password=" query parameter. What traces and error texts may show.
std::string WithoutPassword(std::string_view uri);

// A floating-point column's value as SQLite writes one as text ("100.0", "25.3",
// "0.1"), so readers that compare or show the text see the same on both engines.
// The text as given when it is no number.
std::string NumberTextLikeSqlite(const char* text);

// A result column's name as the program spells it: the server folds unquoted names to
// lower case. The spelling in the statement text wins, then the schema's own columns
// (for "SELECT *"); otherwise the name as the server gave it.
std::string ColumnSpelling(std::string_view folded, std::string_view sql);

// The statements the wrapper owns that PostgreSQL spells otherwise or has no use for.
enum class Rewrite { AsIs, Begin, Skip };
Rewrite RewriteOf(std::string_view sql);

}  // namespace vth::pgsql
