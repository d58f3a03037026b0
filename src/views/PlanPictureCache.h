#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vth::PlaneGraph {

// The plan view's picture: a file is decoded when it is first asked for and again only
// when its modification time or size changes; the decoded picture is stretched to the
// view only when the view's size changes or a new picture was decoded. Painting asks for
// it every time and gets the kept one.
class PlanPictureCache {
public:
    enum class State { Missing, Unreadable, Ready };

    // The picture of the file at `localPath` stretched to `size`; null unless Ready.
    const QImage& picture(const std::string& localPath, QSize size);
    // What the last call found at its path.
    State state() const { return m_state; }

    // How often a file was decoded and a picture stretched, for the tests.
    int decodeCount() const { return m_decodes; }
    int scaleCount() const { return m_scales; }

private:
    struct FileStamp {
        std::filesystem::file_time_type mtime;
        std::uintmax_t size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf(const std::string& path);

    std::string m_path;
    std::optional<FileStamp> m_stamp;
    QImage m_decoded;
    QImage m_scaled;
    QSize m_scaledSize;
    State m_state = State::Missing;
    int m_decodes = 0;
    int m_scales = 0;
};

}  // namespace vth::PlaneGraph
