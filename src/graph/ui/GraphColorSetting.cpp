/*
 * A fixed-size dialog that edits a copy of a graph colour set: the four channel colours, the grid
 * colour, the background and the trace width. RunGraphColorSetting loads the set with SetColorSet.
 * Each CHANGE button asks m_fnPickColor for a colour, while the width combo and DEFAULT change the
 * member values. Every change calls update, so paintEvent redraws the previews from the members.
 * Only OK hands the members back through ColorSet.
 */
#include "graph/ui/GraphColorSetting.h"

#include "graph/Color.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// Where the preview of each colour is painted (dialog pixels).
constexpr int PREVIEW_LEFT = 90;
constexpr int PREVIEW_RIGHT = 200;
// One preview line per colour row 0 .. 4 (CH 1 .. CH 4, grid); the background row has no line and
// is shown as the box between BACKGROUND_TOP and BACKGROUND_BOTTOM.
constexpr int PREVIEW_LINE_Y[5] = {40, 80, 120, 160, 200};
constexpr int BACKGROUND_TOP = 235;
constexpr int BACKGROUND_BOTTOM = 255;
} // namespace

GraphColorSetting::GraphColorSetting(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("COLOR SETTING"));
    setFixedSize(340, 340);
    // An invalid colour from the standard dialog means the user cancelled, so nullopt is returned
    // and OnChangeColor keeps the old colour.
    m_fnPickColor = [](const QColor& initial, QWidget* pParentWidget) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, pParentWidget, QString());
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    const QString astrLabel[6] = {QStringLiteral("CH 1\uFF1A"), QStringLiteral("CH 2\uFF1A"),
                                  QStringLiteral("CH 3\uFF1A"), QStringLiteral("CH 4\uFF1A"),
                                  QStringLiteral("GRID\uFF1A"), QStringLiteral("BACKGROUND\uFF1A")};
    for (int i = 0; i < 6; ++i) {
        // The background row is centred on its preview box: (235 + 255) / 2 = 245, so its label
        // spans y 233 .. 257.
        const int y = i < 5 ? PREVIEW_LINE_Y[i] : (BACKGROUND_TOP + BACKGROUND_BOTTOM) / 2;
        auto* pLabel = new QLabel(astrLabel[i], this);
        pLabel->setGeometry(4, y - 12, PREVIEW_LEFT - 8, 24);
        m_apChange[i] = new QPushButton(QStringLiteral("CHANGE"), this);
        m_apChange[i]->setGeometry(PREVIEW_RIGHT + 16, y - 13, 110, 26);
        // i is captured by value so each button reports its own row index.
        connect(m_apChange[i], &QPushButton::clicked, this, [this, i] { OnChangeColor(i); });
    }
    auto* pWidthLabel = new QLabel(QStringLiteral("LINE WIDTH\uFF1A"), this);
    pWidthLabel->setGeometry(4, 268, 120, 24);
    m_pWidth = new QComboBox(this);
    m_pWidth->setGeometry(PREVIEW_LEFT + 40, 268, 110, 26);
    // Item k holds width k + 1, the mapping that SyncWidthCombo and OnWidthChanged both rely on.
    for (int w = 1; w <= CGraphColorSet::MAX_LINE_WIDTH; ++w)
        m_pWidth->addItem(QString::asprintf("Width:%d", w));
    // activated fires only on a user's choice, so setCurrentIndex in SyncWidthCombo does not feed
    // back into m_nLineWidth.
    connect(m_pWidth, &QComboBox::activated, this, &GraphColorSetting::OnWidthChanged);

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pDefault = new QPushButton(QStringLiteral("DEFAULT"), this);
    auto* pCancel = new QPushButton(QStringLiteral("CANCEL"), this);
    pOk->setGeometry(10, 304, 100, 28);
    m_pDefault->setGeometry(120, 304, 100, 28);
    pCancel->setGeometry(230, 304, 100, 28);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pDefault, &QPushButton::clicked, this, &GraphColorSetting::OnDefault);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Shows the member default width until SetColorSet replaces it.
    SyncWidthCombo();
}

void GraphColorSetting::SetColorSet(const CGraphColorSet& set) {
    m_clrCh = set.m_clrChannel;
    m_clrGrid = set.m_clrGrid;
    m_clrBackground = set.m_clrBackground;
    m_nLineWidth = set.m_nLineWidth;
    SyncWidthCombo();
    update();
}

CGraphColorSet GraphColorSetting::ColorSet() const {
    CGraphColorSet set;
    set.m_clrChannel = m_clrCh;
    set.m_clrGrid = m_clrGrid;
    set.m_clrBackground = m_clrBackground;
    set.m_nLineWidth = m_nLineWidth;
    return set;
}

void GraphColorSetting::SyncWidthCombo() {
    // A width outside the list shows no selection.
    const int nSel =
        m_nLineWidth >= 1 && m_nLineWidth <= CGraphColorSet::MAX_LINE_WIDTH ? m_nLineWidth - 1 : -1;
    // Width 3 selects index 2; a width of 0 gives -1.
    m_pWidth->setCurrentIndex(nSel);
}

void GraphColorSetting::OnChangeColor(int nIndex) {
    if (nIndex < 0 || nIndex > 5) return;
    // Indices 0 .. 3 pick a channel, 4 the grid and 5 the background; the reference lets the
    // picked colour land straight in that member.
    COLORREF& cr = nIndex < 4 ? m_clrCh[nIndex] : (nIndex == 4 ? m_clrGrid : m_clrBackground);
    // The current colour is offered as the starting choice; on cancel the member stays as it was.
    if (const std::optional<QColor> c = m_fnPickColor(ColorRefToQColor(cr), this)) cr = QColorToColorRef(*c);
    update();
}

void GraphColorSetting::OnDefault() {
    const CGraphColorSet def;
    m_clrCh = def.m_clrChannel;
    m_clrGrid = def.m_clrGrid;
    m_clrBackground = def.m_clrBackground;
    m_nLineWidth = def.m_nLineWidth;
    SyncWidthCombo();
    update();
}

void GraphColorSetting::OnWidthChanged(int nSelection) {
    // An index of -1 means no selection and leaves the width unchanged.
    if (nSelection < 0) return;
    m_nLineWidth = nSelection + 1;
    update();
}

void GraphColorSetting::paintEvent(QPaintEvent* pEvent) {
    QDialog::paintEvent(pEvent);
    QPainter painter(this);
    const COLORREF acr[5] = {m_clrCh[0], m_clrCh[1], m_clrCh[2], m_clrCh[3], m_clrGrid};
    for (int i = 0; i < 5; ++i) {
        // The width is at least 1, so a stored 0 still draws a visible line; flat caps keep the
        // line's ends at the x positions it is drawn between.
        QPen pen(ColorRefToQColor(acr[i]), std::max(1, m_nLineWidth), Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(PREVIEW_LEFT, PREVIEW_LINE_Y[i], PREVIEW_RIGHT, PREVIEW_LINE_Y[i]);
    }
    painter.setPen(QPen(ColorRefToQColor(m_clrBackground), 1));
    painter.setBrush(ColorRefToQColor(m_clrBackground));
    // A stroked QRect covers its size plus the pen width, so the shortened rectangle's outline
    // ends at x 199 and y 254.
    painter.drawRect(QRect(PREVIEW_LEFT, BACKGROUND_TOP, PREVIEW_RIGHT - PREVIEW_LEFT - 1,
                           BACKGROUND_BOTTOM - BACKGROUND_TOP - 1));
}

bool RunGraphColorSetting(QWidget* pParent, CGraphColorSet& set) {
    GraphColorSetting dlg(pParent);
    dlg.SetColorSet(set);
    // The set is copied back only on OK.
    if (dlg.exec() != QDialog::Accepted) return false;
    set = dlg.ColorSet();
    return true;
}
