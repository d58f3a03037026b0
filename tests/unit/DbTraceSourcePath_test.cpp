// Trace lines name the source file as it sits in the tree, not where the build machine
// kept it: a field report then points at the file whatever machine built the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/CAdoConnection.h"
#include "db/DbTrace.h"

using namespace vth;

TEST(DbTraceSourcePath, TraceLineNamesTheFileRelativeToTheSourceTree) {
    std::vector<std::string> lines;
    DbTraceSink old = setDbTraceSink([&](const std::string& line) { lines.push_back(line); });
    {
        CAdoConnection c;
        EXPECT_FALSE(c.ConnectAccess("", ""));  // names no file
    }
    setDbTraceSink(std::move(old));

    ASSERT_FALSE(lines.empty());
    const std::string& line = lines[0];
    const std::string fileTag = "; 文件: ";
    const std::size_t from = line.find(fileTag);
    const std::size_t to = line.find("; 行: ");
    ASSERT_NE(from, std::string::npos) << line;
    ASSERT_NE(to, std::string::npos) << line;
    const std::string file = line.substr(from + fileTag.size(), to - from - fileTag.size());
    EXPECT_NE(file.front(), '/') << line;
    EXPECT_EQ(file, "src/db/CAdoConnection.cpp") << line;
}
