#include "views/PlanPictureCache.h"

#include <QImageReader>
#include <QString>
#include <system_error>

namespace vth::PlaneGraph {

std::optional<PlanPictureCache::FileStamp> PlanPictureCache::stampOf(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    FileStamp s;
    s.mtime = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    s.size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return s;
}

const QImage& PlanPictureCache::picture(const std::string& localPath, QSize size) {
    static const QImage kNone;
    const std::optional<FileStamp> stamp = stampOf(localPath);
    if (!stamp) {
        // Forget it: the file that comes back under this name is decoded afresh.
        m_path.clear();
        m_stamp.reset();
        m_decoded = QImage();
        m_scaled = QImage();
        m_state = State::Missing;
        return kNone;
    }
    if (localPath != m_path || stamp != m_stamp) {
        m_path = localPath;
        m_stamp = stamp;
        QImageReader reader(QString::fromStdString(localPath));
        reader.setAutoTransform(true);
        m_decoded = reader.read().convertToFormat(QImage::Format_RGB32);
        ++m_decodes;
        m_scaled = QImage();
        m_state = m_decoded.isNull() ? State::Unreadable : State::Ready;
    }
    if (m_state != State::Ready || size.isEmpty())
        return kNone;
    if (m_scaled.isNull() || m_scaledSize != size) {
        m_scaled = m_decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledSize = size;
        ++m_scales;
    }
    return m_scaled;
}

}  // namespace vth::PlaneGraph
