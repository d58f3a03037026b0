#include "views/CVorn_TH_Main_RealData_ChildDlg.h"

#include <QPainter>
#include <algorithm>

#include "link/Recorder.h"
#include "views/CVorn_TH_ID_Show_ChildDlg.h"
#include "widgets/CIconButton.h"
#include "widgets/IconArt.h"
#include "widgets/SkinBitmap.h"

namespace vth {

namespace {
QRect toQRect(const TileRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.width(), r.height()));
}
}  // namespace

CVorn_TH_Main_RealData_ChildDlg::CVorn_TH_Main_RealData_ChildDlg(Recorder& app, QWidget* parent)
    : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_Main_RealData_ChildDlg"));
    m_bkBitmapPath = ReadBackgroundBmp("RealDataDlgBk");
    createTiles();
    m_pointCount = app.settings().PointCount;
    app.LoadPoints();

    m_btnPrev = new CIconButton(this);
    m_btnPrev->setObjectName(QStringLiteral("btnPrev"));
    m_btnPrev->setIcons(art::PageArrow(false));
    m_btnPrev->setToolTip(QStringLiteral("上一页"));
    m_btnNext = new CIconButton(this);
    m_btnNext->setObjectName(QStringLiteral("btnNext"));
    m_btnNext->setIcons(art::PageArrow(true));
    m_btnNext->setToolTip(QStringLiteral("下一页"));
    m_btnPrev->hide();
    m_btnNext->hide();
    connect(m_btnPrev, &QAbstractButton::clicked, this,
            &CVorn_TH_Main_RealData_ChildDlg::OnPrevPage);
    connect(m_btnNext, &QAbstractButton::clicked, this,
            &CVorn_TH_Main_RealData_ChildDlg::OnNextPage);

    app.link().RequestNodeId();
}

void CVorn_TH_Main_RealData_ChildDlg::createTiles() {
    for (int i = 0; i < kTilesPerPage; ++i) {
        auto*& t = m_tiles[static_cast<std::size_t>(i)];
        if (!t) {
            t = new CVorn_TH_ID_Show_ChildDlg(m_app, i, this);
            t->hide();
        }
    }
    for (int n = 1; n <= kMaxPoints; ++n)
        m_app.points()[static_cast<std::size_t>(n - 1)].TileWnd = (n - 1) % kTilesPerPage;
}

CVorn_TH_ID_Show_ChildDlg* CVorn_TH_Main_RealData_ChildDlg::tile(int index) const {
    return (index >= 0 && index < kTilesPerPage) ? m_tiles[static_cast<std::size_t>(index)]
                                                 : nullptr;
}

void CVorn_TH_Main_RealData_ChildDlg::setPointCount(int count) {
    m_pointCount = std::clamp(count, 0, kMaxPoints);
    m_curPage = 1;
    if (!m_firstPaint)
        runLayout();
}

void CVorn_TH_Main_RealData_ChildDlg::onPointChanged(int pointIndex) {
    if (pointIndex < 0 || pointIndex >= kMaxPoints)
        return;
    if (auto* t = tile(m_app.points()[static_cast<std::size_t>(pointIndex)].TileWnd))
        t->update();
}

void CVorn_TH_Main_RealData_ChildDlg::bindTile(int tileIndex, int pointIndex) {
    if (auto* t = tile(tileIndex))
        t->setPoint(pointIndex);
}

void CVorn_TH_Main_RealData_ChildDlg::OnPrevPage() {
    bool changed = false;
    m_curPage = StepPage(m_curPage, -1, m_pageCount, changed);
    if (changed)
        runLayout();
}

void CVorn_TH_Main_RealData_ChildDlg::OnNextPage() {
    bool changed = false;
    m_curPage = StepPage(m_curPage, +1, m_pageCount, changed);
    if (changed)
        runLayout();
}

void CVorn_TH_Main_RealData_ChildDlg::showEvent(QShowEvent* event) {
    // The client size is taken once; later size changes are not followed.
    if (m_firstPaint) {
        m_firstPaint = false;
        m_clientRect = rect();
        const int w = m_clientRect.width();
        const int h = m_clientRect.height();
        m_btnPrev->setGeometry(toQRect(PrevButtonRect(w, h)));
        m_btnNext->setGeometry(toQRect(NextButtonRect(w, h)));
    }
    runLayout();
    QWidget::showEvent(event);
}

void CVorn_TH_Main_RealData_ChildDlg::runLayout() {
    const TileLayout l =
        LayoutTiles(m_pointCount, m_curPage, m_clientRect.width(), m_clientRect.height());
    m_pageCount = l.pageCount;
    for (int k = 0; k < kTilesPerPage; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (l.placed[i]) {
            m_tileRects[i] = toQRect(l.rects[i]);
            m_tiles[i]->setGeometry(m_tileRects[i]);
        }
        m_tiles[i]->setVisible(l.visible[i]);
    }
    m_btnPrev->setVisible(l.pagingButtons);
    m_btnNext->setVisible(l.pagingButtons);
}

void CVorn_TH_Main_RealData_ChildDlg::paintEvent(QPaintEvent*) {
    // Read from its file at every paint: a replaced picture shows at once.
    const QImage bk = LoadSkinBitmap(m_bkBitmapPath);
    QPainter p(this);
    if (bk.isNull())
        p.fillRect(rect(), palette().window());
    else
        DrawStretched(p, rect(), bk);
}

}  // namespace vth
