// The text rules of the server engine: which names are servers, how `?` marks become
// $n, what a trace may show of a URI, and how numbers read back.
#include <gtest/gtest.h>

#include <string>

#include "db/PgSql.h"

using namespace vth::pgsql;

namespace {

struct PlaceholderCase {
    const char* sql;
    const char* expected;
    std::size_t count;
};

class Placeholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(Placeholders, MarksOutsideQuotesAndCommentsAreNumberedInOrder) {
    const Translated t = TranslatePlaceholders(GetParam().sql);
    EXPECT_EQ(t.text, GetParam().expected);
    EXPECT_EQ(t.count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Placeholders,
    ::testing::Values(
        PlaceholderCase{"select 1", "select 1", 0},
        PlaceholderCase{"insert into T (a,b) VALUES (?,?)", "insert into T (a,b) VALUES ($1,$2)", 2},
        PlaceholderCase{"WHERE ID IN (?,?,?) AND SaveTime>=?",
                        "WHERE ID IN ($1,$2,$3) AND SaveTime>=$4", 4},
        // Marks inside literals are data, also next to a doubled quote.
        PlaceholderCase{"VALUES ('?', ?)", "VALUES ('?', $1)", 1},
        PlaceholderCase{"VALUES ('it''s ?', ?)", "VALUES ('it''s ?', $1)", 1},
        PlaceholderCase{"SELECT \"a?b\" FROM t WHERE x=?", "SELECT \"a?b\" FROM t WHERE x=$1", 1},
        PlaceholderCase{"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
        PlaceholderCase{"SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
        // An unterminated literal swallows the rest rather than numbering inside it.
        PlaceholderCase{"SELECT 'abc ?", "SELECT 'abc ?", 0},
        PlaceholderCase{"?????????????", "$1$2$3$4$5$6$7$8$9$10$11$12$13", 13}));

struct UriCase {
    const char* uri;
    const char* shown;
};

class Uris : public ::testing::TestWithParam<UriCase> {};

TEST_P(Uris, ThePasswordNeverShows) {
    const std::string shown = WithoutPassword(GetParam().uri);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Uris,
    ::testing::Values(
        UriCase{"postgresql://recorder@db.example/vorn_th", "postgresql://recorder@db.example/vorn_th"},
        UriCase{"postgresql://recorder:s3cret@db.example/vorn_th",
                "postgresql://recorder@db.example/vorn_th"},
        UriCase{"postgresql://recorder:s3cret@db.example:5433/vorn_th?sslmode=require",
                "postgresql://recorder@db.example:5433/vorn_th?sslmode=require"},
        UriCase{"postgres://db/vorn_th?password=s3cret", "postgres://db/vorn_th"},
        UriCase{"postgresql:///vorn_th?host=/tmp&password=s3cret&user=r",
                "postgresql:///vorn_th?host=/tmp&user=r"},
        UriCase{"postgresql:///vorn_th?PASSWORD=s3cret&host=/tmp",
                "postgresql:///vorn_th?host=/tmp"},
        // An "@" in the path is no user-info.
        UriCase{"postgresql://db/x@y", "postgresql://db/x@y"}));

TEST(PgSql, ServerUrisAreToldFromFilePaths) {
    for (const char* uri : {"postgresql://db/x", "postgres://db/x", "POSTGRESQL://db/x"})
        EXPECT_TRUE(IsServerUri(uri)) << uri;
    for (const char* path : {"./THDataBase.mdb", "/home/u/postgresql://x", "./postgresql://x",
                             "postgresql:/x", ""})
        EXPECT_FALSE(IsServerUri(path)) << path;
}

TEST(PgSql, NumbersReadBackAsSqliteWritesThem) {
    const struct {
        const char* server;
        const char* sqlite;
    } cases[] = {{"100", "100.0"},   {"0", "0.0"},        {"-5", "-5.0"},
                 {"25.3", "25.3"},   {"0.1", "0.1"},      {"-0.5", "-0.5"},
                 {"1e+20", "1.0e+20"}, {"1.5e-07", "1.5e-07"}, {"NaN", "NaN"},
                 {"abc", "abc"},
                 // Fifteen significant digits, rounded, and where the exponent form starts.
                 {"0.30000000000000004", "0.3"}, {"123456789012345.6", "123456789012346.0"},
                 {"123456789012345678", "1.23456789012346e+17"}, {"0.0001", "0.0001"},
                 {"1e-05", "1.0e-05"}, {"25.3x", "25.3x"}};
    for (const auto& c : cases) EXPECT_EQ(NumberTextLikeSqlite(c.server), c.sqlite) << c.server;
}

TEST(PgSql, ColumnNamesComeBackAsTheProgramSpellsThem) {
    const struct {
        const char* folded;
        const char* sql;
        const char* spelled;
    } cases[] = {
        {"latest", "SELECT MAX(SaveTime) AS Latest FROM TH_Data", "Latest"},
        {"id", "SELECT DISTINCT ID, SaveTime FROM TH_Data", "ID"},
        // A longer name that starts the same is not the column.
        {"rh", "SELECT RHWarnUp, Rh FROM x", "Rh"},
        {"tempwarnup", "select * from Monitor_ID order by ID ", "TempWarnUp"},
        {"nothing", "SELECT 1 AS nothing", "nothing"},
        {"count", "SELECT COUNT(*) FROM TH_Data", "COUNT"},
        {"unknowncol", "SELECT * FROM t", "unknowncol"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColumnSpelling(c.folded, c.sql), c.spelled) << c.sql;
}

TEST(PgSql, OnlyTheWrappersOwnStatementsAreRewritten) {
    EXPECT_EQ(RewriteOf("BEGIN IMMEDIATE"), Rewrite::Begin);
    EXPECT_EQ(RewriteOf(" begin immediate; "), Rewrite::Begin);
    EXPECT_EQ(RewriteOf("BEGIN"), Rewrite::Begin);
    EXPECT_EQ(RewriteOf("PRAGMA secure_delete=ON"), Rewrite::Skip);
    EXPECT_EQ(RewriteOf("pragma wal_checkpoint(TRUNCATE)"), Rewrite::Skip);
    EXPECT_EQ(RewriteOf("BEGIN IMMEDIATELY"), Rewrite::AsIs);
    EXPECT_EQ(RewriteOf("COMMIT"), Rewrite::AsIs);
    EXPECT_EQ(RewriteOf("SELECT 'PRAGMA'"), Rewrite::AsIs);
}

}  // namespace
