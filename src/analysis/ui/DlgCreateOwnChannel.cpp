/*
 * Edits the names and units of the own-channel slots held in a COwnChannelSlots, by typing or
 * through an on-screen keyboard of push buttons. Each show reloads the edits and their read-only
 * state from the slots. An event filter on every edit records which one last took the focus, and
 * OnKey applies a key to that edit through ApplyOwnChannelKey. "Done" hands all texts to the
 * slots; "Cancel" calls the slots' cancel and empties the edits.
 */
#include "analysis/ui/DlgCreateOwnChannel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr const char* TEXT_STYLE = "color: #0000FF; background: white;";
}

CDlgCreateOwnChannel::CDlgCreateOwnChannel(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CDlgCreateOwnChannel"));
    setWindowTitle(QStringLiteral("Create Own Channel"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* pLayout = new QVBoxLayout(this);

    auto* pEdits = new QGridLayout;
    auto* pNameLabel = new QLabel(QStringLiteral("NAME:"), this);
    auto* pUnitLabel = new QLabel(QStringLiteral("Units"), this);
    pNameLabel->setStyleSheet(QString::fromLatin1(TEXT_STYLE));
    pUnitLabel->setStyleSheet(QString::fromLatin1(TEXT_STYLE));
    pEdits->addWidget(pNameLabel, 0, 1);
    pEdits->addWidget(pUnitLabel, 0, 2);
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        pEdits->addWidget(new QLabel(QString::number(i + 1), this), i + 1, 0);
        // Each slot has a name edit and a unit edit with separate length limits; both use this
        // dialog as event filter, so their FocusIn updates m_nFocusedEdit.
        m_apName[i] = new QLineEdit(this);
        m_apName[i]->setMaxLength(OWN_CHANNEL_NAME_LIMIT);
        m_apName[i]->setMinimumWidth(240);
        m_apUnit[i] = new QLineEdit(this);
        m_apUnit[i]->setMaxLength(OWN_CHANNEL_UNIT_LIMIT);
        m_apUnit[i]->setMaximumWidth(100);
        for (QLineEdit* p : {m_apName[i], m_apUnit[i]}) {
            p->setStyleSheet(QStringLiteral("QLineEdit { color: #0000FF; background: white; }"
                                            "QLineEdit:read-only { background: #E8E8E8; }"));
            p->installEventFilter(this);
        }
        pEdits->addWidget(m_apName[i], i + 1, 1);
        pEdits->addWidget(m_apUnit[i], i + 1, 2);
    }
    pLayout->addLayout(pEdits);

    // The keyboard: one table of keys, each placed by its row and column.
    auto* pKeys = new QGridLayout;
    pKeys->setSpacing(3);
    for (const COwnChannelKey& key : OwnChannelKeys()) {
        auto* pButton = new QPushButton(QString::fromUtf8(key.szLabel), this);
        // Keys never take the focus, so after a click the focused edit is still the one the key
        // should write into.
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setAutoDefault(false);
        pButton->setMinimumSize(44, 36);
        // Caps, Clear, Delete and every key on row 5 span two grid columns; the others span one.
        const bool bWide = key.eKind == EOwnKey::Caps || key.eKind == EOwnKey::Clear ||
                           key.eKind == EOwnKey::Delete || key.nRow == 5;
        pKeys->addWidget(pButton, key.nRow, key.nColumn, 1, bWide ? 2 : 1);
        if (key.eKind == EOwnKey::Disabled) {
            pButton->setEnabled(false);
        } else {
            // The lambda captures the table entry's address, so OnKey gets the key's full
            // description, not just its id.
            const COwnChannelKey* pKey = &key;
            connect(pButton, &QPushButton::clicked, this, [this, pKey] { OnKey(*pKey); });
        }
        // Disabled keys are listed too, so Key finds every placed button by its id.
        m_aKeys.emplace_back(key.nId, pButton);
    }
    pLayout->addLayout(pKeys);

    auto* pButtons = new QHBoxLayout;
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pDone->setAutoDefault(false);
    m_pCancel->setAutoDefault(false);
    pButtons->addStretch();
    pButtons->addWidget(m_pDone);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pDone, &QPushButton::clicked, this, &CDlgCreateOwnChannel::OnDone);
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgCreateOwnChannel::OnCancel);
}

QPushButton* CDlgCreateOwnChannel::Key(int nId) const {
    for (const auto& [n, p] : m_aKeys)
        if (n == nId) return p;
    return nullptr;
}

void CDlgCreateOwnChannel::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    QLineEdit* pFirstEditable = nullptr;
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        const COwnChannelSlot s = m_slots.GetChannel(i);
        m_apName[i]->setText(s.strName);
        m_apUnit[i]->setText(s.strUnit);
        const bool bReadOnly = m_slots.IsReadOnly(i);
        m_apName[i]->setReadOnly(bReadOnly);
        m_apUnit[i]->setReadOnly(bReadOnly);
        if (!bReadOnly && !pFirstEditable) pFirstEditable = m_apName[i];
    }
    // Cleared before the focus moves: the FocusIn that setFocus causes sets it again, and when
    // every slot is read-only no edit is targeted until the user focuses one.
    m_nFocusedEdit = -1;
    if (pFirstEditable) pFirstEditable->setFocus();
}

bool CDlgCreateOwnChannel::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pEvent->type() == QEvent::FocusIn) {
        for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
            if (pObject == m_apName[i]) m_nFocusedEdit = i;
            // Unit edits are numbered after all name edits; e.g. the unit edit of slot 2 gets
            // OWN_CHANNEL_SLOTS + 2, which FocusedEdit maps back by subtracting OWN_CHANNEL_SLOTS.
            if (pObject == m_apUnit[i]) m_nFocusedEdit = OWN_CHANNEL_SLOTS + i;
        }
    }
    return QDialog::eventFilter(pObject, pEvent);
}

QLineEdit* CDlgCreateOwnChannel::FocusedEdit() const {
    if (m_nFocusedEdit < 0) return nullptr;
    return m_nFocusedEdit < OWN_CHANNEL_SLOTS ? m_apName[m_nFocusedEdit]
                                              : m_apUnit[m_nFocusedEdit - OWN_CHANNEL_SLOTS];
}

void CDlgCreateOwnChannel::OnKey(const COwnChannelKey& key) {
    if (key.eKind == EOwnKey::Caps) {
        // Caps needs no target edit: it only flips the case state and relabels the letters,
        // returning before the focus check.
        m_bCapitals = !m_bCapitals;
        // The letter keys show what they type.
        for (const COwnChannelKey& k : OwnChannelKeys()) {
            if (k.eKind != EOwnKey::Char || k.chKey < QLatin1Char('A') || k.chKey > QLatin1Char('Z'))
                continue;
            if (QPushButton* p = Key(k.nId))
                p->setText(m_bCapitals ? QString(k.chKey) : QString(k.chKey.toLower()));
        }
        return;
    }
    QLineEdit* pEdit = FocusedEdit();
    if (!pEdit || pEdit->isReadOnly()) return;
    // The limit follows the target edit's kind, name or unit; when ApplyOwnChannelKey returns no
    // value the edit's text is left as it is.
    const int nLimit = m_nFocusedEdit < OWN_CHANNEL_SLOTS ? OWN_CHANNEL_NAME_LIMIT : OWN_CHANNEL_UNIT_LIMIT;
    if (const std::optional<QString> strNew = ApplyOwnChannelKey(key, pEdit->text(), m_bCapitals, nLimit))
        pEdit->setText(*strNew);
}

void CDlgCreateOwnChannel::OnDone() {
    std::array<QString, OWN_CHANNEL_SLOTS> astrName, astrUnit;
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        astrName[i] = m_apName[i]->text();
        astrUnit[i] = m_apUnit[i]->text();
    }
    // Every slot's texts are passed in slot order, read-only ones included.
    m_slots.ApplyDone(astrName, astrUnit);
    accept();
}

void CDlgCreateOwnChannel::OnCancel() {
    m_slots.ApplyCancel();
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        // The next showEvent refills every edit from the slots, so these cleared texts are never
        // handed to them.
        m_apName[i]->clear();
        m_apUnit[i]->clear();
    }
    reject();
}
