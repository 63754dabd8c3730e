#pragma once
// The "COLOR SETTING" dialog: the four channel colours, the grid colour, the
// background and the trace width, each colour changed through the standard
// colour dialog, with a preview line (or box) beside each.
#include "graph/GraphColorSet.h"

#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

class GraphColorSetting : public QDialog {
    Q_OBJECT
public:
    explicit GraphColorSetting(QWidget* pParent = nullptr);

    void SetColorSet(const CGraphColorSet& set);
    CGraphColorSet ColorSet() const;

    /// The CHANGE button of colour nIndex (0 .. 3 CH 1 .. CH 4, 4 grid, 5 background).
    void OnChangeColor(int nIndex);
    /// DEFAULT: the program's default colours and width 1.
    void OnDefault();
    void OnWidthChanged(int nSelection);

    /// Asks for a colour (the standard colour dialog, fully open); tests replace it.
    std::function<std::optional<QColor>(const QColor& initial, QWidget* pParent)> m_fnPickColor;

    std::array<COLORREF, CHANNEL_COUNT> m_clrCh{0x0000FA, 0x00FAFA, 0xFA00FA, 0xFA0000};
    COLORREF m_clrGrid = 0xFFDCDC;
    COLORREF m_clrBackground = 0xFFFFFF;
    int m_nLineWidth = 1;

    QComboBox* WidthCombo() const { return m_pWidth; }
    QPushButton* ChangeButton(int nIndex) const { return m_apChange[nIndex]; }
    QPushButton* DefaultButton() const { return m_pDefault; }

    static constexpr int IDC_CHANGE_CH1 = 1350;
    static constexpr int IDC_DEFAULT = 1356;
    static constexpr int IDC_LINE_WIDTH = 1028;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void SyncWidthCombo();
    QComboBox* m_pWidth = nullptr;
    std::array<QPushButton*, 6> m_apChange{};
    QPushButton* m_pDefault = nullptr;
};

/// Runs the dialog on a copy of set; on OK set takes the new values and the
/// result is true. Cancel changes nothing.
bool RunGraphColorSetting(QWidget* pParent, CGraphColorSet& set);
