#pragma once
// CDlgCreateOwnChannel ("Create Own Channel"): names and units of up to four
// own channels, typed or entered with the on-screen keys (for touch screens;
// the keys never take the focus from the edit being filled).
#include "analysis/OwnChannels.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

class CDlgCreateOwnChannel : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCreateOwnChannel(QWidget* pParent = nullptr);

    void SetChannel(int nSlot, const QString& strName, const QString& strUnit, int nKind) {
        m_slots.SetChannel(nSlot, strName, strUnit, nKind);
    }
    COwnChannelSlot GetChannel(int nSlot) const { return m_slots.GetChannel(nSlot); }
    void ResetChannels() { m_slots.ResetChannels(); }

    QLineEdit* NameEdit(int nSlot) const { return m_apName[nSlot]; }
    QLineEdit* UnitEdit(int nSlot) const { return m_apUnit[nSlot]; }
    /// The key button of a control id (nullptr for none).
    QPushButton* Key(int nId) const;
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }
    bool Capitals() const { return m_bCapitals; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void OnKey(const COwnChannelKey& key);
    void OnDone();
    void OnCancel();
    QLineEdit* FocusedEdit() const;

    COwnChannelSlots m_slots;
    std::array<QLineEdit*, OWN_CHANNEL_SLOTS> m_apName{};
    std::array<QLineEdit*, OWN_CHANNEL_SLOTS> m_apUnit{};
    std::vector<std::pair<int, QPushButton*>> m_aKeys;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_nFocusedEdit = -1; // 0..3 a name edit, 4..7 a unit edit
    bool m_bCapitals = true;
};
