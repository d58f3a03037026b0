#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/RecordChanges.h"
#include "records/RecordExport.h"
#include "records/RecordQuery.h"

namespace vth {

inline constexpr const char* kExportCommandUsage =
    "Usage: vorn-th-export [--workdir DIR] --table data|alarm [--points 1,2,...]\n"
    "                      [--from \"YYYY-MM-DD HH:MM:SS\" --to \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                      --format pdf|xlsx|txt OUT\n"
    "Writes the data or alarm records of the points and the time range to OUT, as the\n"
    "records pages export them. OUT is replaced only when the new file is complete.\n"
    "  --workdir DIR  the recorder's working directory (THDataBase.mdb); default: here\n"
    "  --table        data: samples (TH_Data); alarm: alarm events (Alarm_Data)\n"
    "  --points       point IDs, 1..255 (alarm: 0 for mains events); default: all\n"
    "  --from, --to   both ends included; default: all time\n"
    "  --format       the kind of file; a .xls OUT is written as .xlsx\n"
    "  --help         this text\n"
    "  --version      program version\n"
    "Exit status: 0 written, 2 bad arguments, 1 database or file failure.\n";

// What vorn-th-export was asked to do.
struct ExportCommand {
    bool help = false;
    bool version = false;
    std::string workdir = ".";
    RecordTable table = RecordTable::Data;
    std::vector<int> ids;  // empty: every point
    bool allTime = true;
    std::string from, to;  // SaveTime texts when !allTime
    ExportFormat format = ExportFormat::None;
    std::string out;
};

struct ExportCommandParse {
    std::optional<ExportCommand> command;
    std::string error;  // one line, when refused
};

ExportCommandParse ParseExportCommand(const std::vector<std::string>& args);

// The records query of the command: the pages' several-points query over its IDs.
QueryRequest ExportQueryOf(const ExportCommand& command);

}  // namespace vth
