#include "records/PdfExport.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "records/SiblingTempFile.h"

namespace vth {

namespace {

constexpr double kPageHeight = 842;  // A4 portrait, points; PDF's y runs up from the bottom

// Song for the Chinese texts as the design's STSong-Light; Micro Hei has every GBK glyph
// should Song be missing.
QFont ChineseFont(double size) {
    QFont f;
    f.setFamilies({QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(size);
    return f;
}

// Fontconfig stands in a serif face for Times New Roman where it is not installed.
QFont LatinFont(double size) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(size);
    return f;
}

QByteArray XmpMetadata() {
    const QString xmp = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt>"
        "</dc:description>"
        "<pdf:Keywords>%4</pdf:Keywords>"
        "<xmp:CreatorTool>%5</xmp:CreatorTool>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                            .arg(QString::fromUtf8(kPdfTitle), QString::fromUtf8(kPdfAuthor),
                                 QString::fromUtf8(kPdfSubject), QString::fromUtf8(kPdfKeywords),
                                 QString::fromUtf8(kPdfCreator));
    return xmp.toUtf8();
}

void DrawAt(QPainter& p, double x, double y, const std::string& text) {
    p.drawText(QPointF(x, kPageHeight - y), QString::fromStdString(text));
}

ExportResult Failed(const std::string& path, std::string error) {
    return {ExportStatus::Failed, path, std::move(error), 0};
}

}  // namespace

ExportResult ExportPdf(const ExportList& list, const ExportPage& page, const std::string& path,
                       JobProgress& progress) {
    SiblingTempFile temp(path);
    if (!temp.ok())
        return Failed(path, temp.error());
    QFile file(QFile::decodeName(temp.path().c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Failed(path, file.errorString().toStdString());

    const std::size_t columns =
        std::min({list.headers.size(), page.pdfHeaders.size(), page.pdfX.size()});
    const int pages = PdfPageCount(page, list.rows);
    const auto perPage = static_cast<std::size_t>(page.rowsPerPage);
    bool cancelled = false;
    {
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setCreator(QString::fromUtf8(kPdfCreator));
        writer.setTitle(QString::fromUtf8(kPdfTitle));
        writer.setDocumentXmpMetadata(XmpMetadata());

        QPainter p;
        if (!p.begin(&writer))
            return Failed(path, "cannot start the PDF document");
        p.setPen(Qt::black);
        const QFont header = ChineseFont(page.headerSize);
        const QFont chinese = ChineseFont(page.bodySize);
        const QFont latin = LatinFont(page.bodySize);
        for (int pg = 0; pg < pages && !cancelled; ++pg) {
            if (pg > 0)
                writer.newPage();
            const std::size_t first = static_cast<std::size_t>(pg) * perPage;
            const std::size_t end = std::min(list.rows, first + perPage);
            p.setFont(header);
            for (std::size_t c = 0; c < columns; ++c)
                DrawAt(p, page.pdfX[c], page.headerBaseline, page.pdfHeaders[c]);
            // Column by column, so the font changes once per column, not once per cell.
            for (std::size_t c = 0; c < columns; ++c) {
                const bool isChinese =
                    std::find(page.chineseColumns.begin(), page.chineseColumns.end(),
                              static_cast<int>(c)) != page.chineseColumns.end();
                p.setFont(isChinese ? chinese : latin);
                for (std::size_t r = first; r < end; ++r)
                    DrawAt(p, page.pdfX[c], PdfRowBaseline(page, r),
                           list.cell(r, static_cast<int>(c)));
            }
            bool handEntered = false;
            for (std::size_t r = first; r < end && list.handEntry && !handEntered; ++r)
                handEntered = list.handEntry(r);
            if (handEntered) {
                p.setFont(chinese);
                DrawAt(p, page.pdfX.front(), PdfFootnoteBaseline(page), kHandEntryFootnote);
            }
            progress.setDone(static_cast<int64_t>(end));
            cancelled = progress.cancelled();
        }
        p.end();
    }
    if (cancelled)
        return {ExportStatus::Cancelled, path, {}, 0};
    // A full disk shows here: QFile keeps the first write error.
    const bool flushed = file.flush();
    if (!flushed || file.error() != QFileDevice::NoError)
        return Failed(path, file.errorString().toStdString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Failed(path, file.errorString().toStdString());
    if (!temp.commit())
        return Failed(path, temp.error());
    return {ExportStatus::Written, path, {}, list.rows};
}

}  // namespace vth
