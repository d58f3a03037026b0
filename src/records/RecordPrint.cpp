#include "records/RecordPrint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <ctime>

#include "audit/AuditLog.h"
#include "link/Recorder.h"
#include "records/RunWithProgress.h"

namespace vth {

namespace {

PrinterChoice& Choice() {
    static PrinterChoice choice;
    return choice;
}

bool AskForPrinter(QPrinter& printer, QWidget* parent) {
    if (Choice())
        return Choice()(printer, parent);
    printer.setFromTo(1, 1);
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setMinMax(1, 1);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void SetPrinterChoice(PrinterChoice choice) {
    Choice() = std::move(choice);
}

std::optional<PrintLayout> LayoutPrintFor(QPrinter& printer,
                                          const std::vector<std::string>& headers) {
    const QFontMetrics fm(QFont(), &printer);
    return LayoutPrint(printer.width(), printer.height(), fm.height(), fm.averageCharWidth(),
                       headers);
}

PrintOutcome PrintRecordList(QPrinter& printer, const PrintLayout& layout, const ExportList& list,
                             JobProgress& progress) {
    printer.setDocName(QString::fromUtf8(kPrintDocumentName));
    QPainter p;
    if (!p.begin(&printer))
        return PrintOutcome::Failed;
    // The layout's y is the top of a line, as the text is placed on a printer's page.
    const int ascent = p.fontMetrics().ascent();
    auto draw = [&](int column, int y, const std::string& text) {
        p.drawText(layout.columnX[static_cast<std::size_t>(column)], y + ascent,
                   QString::fromStdString(text));
    };
    const int columns = static_cast<int>(std::min(list.headers.size(), layout.columnX.size()));
    for (int c = 0; c < columns; ++c)
        draw(c, layout.headerY, list.headers[static_cast<std::size_t>(c)]);
    int page = 0;
    for (std::size_t r = 0; r < list.rows; ++r) {
        if (layout.pageOf(r) != page) {
            if (!printer.newPage()) {
                p.end();
                return PrintOutcome::Failed;
            }
            page = layout.pageOf(r);
        }
        for (int c = 0; c < columns; ++c)
            draw(c, layout.rowY(r), list.cell(r, c));
        if ((r + 1) % 256 == 0) {
            progress.setDone(static_cast<int64_t>(r + 1));
            if (progress.cancelled()) {
                printer.abort();
                p.end();
                return PrintOutcome::Cancelled;
            }
        }
    }
    progress.setDone(static_cast<int64_t>(list.rows));
    return p.end() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

void RunPrintRecords(QWidget* parent, Recorder& app, const std::function<ExportList()>& makeList) {
    QPrinter printer(QPrinter::HighResolution);
    if (!AskForPrinter(printer, parent))
        return;
    const ExportList list = makeList();
    const auto layout = LayoutPrintFor(printer, list.headers);
    if (!layout) {
        app.notifier().showMessage(kPrintTooWideText);
        return;
    }
    const int32_t level = app.UserLevel();
    const PrintOutcome outcome = RunWithProgress(parent, QStringLiteral("正在打印..."), static_cast<int64_t>(list.rows),
                    [&](JobProgress& progress) {
                        const PrintOutcome outcome =
                            PrintRecordList(printer, *layout, list, progress);
                        if (outcome == PrintOutcome::Printed)
                            AppendAudit(PrintAuditEntry(level, list.rows), std::time(nullptr));
                        return outcome;
                    });
    if (outcome == PrintOutcome::Failed)
        app.notifier().showMessage(kPrintFailedText);
}

}  // namespace vth
