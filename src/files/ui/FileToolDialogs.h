#pragma once
// The dialogs of Open Special, the Pocket Excel export and the transfer
// commands: COpenSpecial and its channel list COpenSpecSelCh, the .pxl save
// dialog, CServerAddDlg and the progress of a transfer.
#include "files/OpenSpecial.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class CSensorCatalogue;
class QButtonGroup;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

/// "Open Special": per graph a Browse button, the chosen path and the chosen
/// channel's name; the graphs are chosen in order.
class COpenSpecial : public QDialog {
    Q_OBJECT
public:
    COpenSpecial(QWidget* pParent, const CSensorCatalogue* pCatalogue, int nCapacity,
                 const QString& strFolder);

    /// The file dialog of the Browse buttons (a test answers it); empty: Cancel.
    std::function<QString()> m_fnAskFile;
    /// The graphs chosen (all unused after Cancel).
    COpenSpecialChoice Choice() const { return m_state.Choice(); }
    /// A Browse button's handler (g 0 to 3).
    void OnBrowseGraph(int g);

    std::array<QPushButton*, OPEN_SPECIAL_GRAPHS> m_apBrowse{};
    std::array<QLineEdit*, OPEN_SPECIAL_GRAPHS> m_apPath{};
    std::array<QLineEdit*, OPEN_SPECIAL_GRAPHS> m_apChannel{};

    void reject() override;

private:
    void ShowState();
    COpenSpecialState m_state;
};

/// "Please select a channel": the four channels of a file; one without a
/// sensor cannot be chosen.
class COpenSpecSelCh : public QDialog {
    Q_OBJECT
public:
    COpenSpecSelCh(QWidget* pParent, const std::array<QString, CHANNEL_COUNT>& astrName);
    /// The chosen channel (0 to 3).
    int Choice() const;
    std::array<QRadioButton*, CHANNEL_COUNT> m_apRadio{};

private:
    QButtonGroup* m_pGroup;
};

/// The whole Open Special choice: the dialog, shown modally. Empty on Cancel.
std::optional<COpenSpecialChoice> RunOpenSpecialDialog(QWidget* pParent, const CSensorCatalogue* pCatalogue,
                                                       int nCapacity, const QString& strFolder);

/// The save dialog of the Pocket Excel export; empty on Cancel.
QString AskPocketExcelFileName(QWidget* pParent, const QString& strProposed);

/// "Set Server Address": the address of the receiving computer, with the
/// warning that the capture goes over the network unencrypted.
class CServerAddDlg : public QDialog {
    Q_OBJECT
public:
    CServerAddDlg(QWidget* pParent, const QString& strAddress);
    QString Address() const;
    QLineEdit* m_pEdit;
};

/// Shows CServerAddDlg; the text typed, or nothing on Cancel.
std::optional<QString> AskServerAddress(QWidget* pParent, const QString& strAddress);

/// The progress of a transfer, with its Cancel button. Window-modal, so the
/// commands wait while it is shown; it never runs an event loop of its own.
class CTransferProgressDlg : public QDialog {
    Q_OBJECT
public:
    CTransferProgressDlg(QWidget* pParent, const QString& strAddress);
    void SetProgress(long long nSent, long long nTotal);
    /// Cancel, or the dialog closed.
    std::function<void()> m_fnCancel;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    void reject() override;
};
