#pragma once
// CHostDoc: the document. It will hold the sensor-definition lists of the
// install folder for the program's life; it does no serialisation (the view
// keeps the current capture file's path).
#include <QObject>

#include <functional>

class CHostDoc : public QObject {
    Q_OBJECT
public:
    explicit CHostDoc(QObject* pParent = nullptr);

    /// The new-document initialisation, run once at start-up after the frame
    /// and the view exist and before the view's initial update. Returns
    /// false when the document cannot be set up.
    virtual bool OnNewDocument();

    /// Work that the sensor catalogue adds to the new-document step.
    std::function<bool()> m_fnLoadCatalogue;
};
