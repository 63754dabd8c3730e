#pragma once
// CHostDoc: the document. It owns the sensor catalogue (the sensor-definition
// lists of the install folder) for the program's life; it does no
// serialisation (the view keeps the current capture file's path).
#include "files/CaptureFileState.h"
#include "sensors/SensorCatalogue.h"

#include <QObject>

#include <functional>

class CHostDoc : public QObject {
    Q_OBJECT
public:
    explicit CHostDoc(QObject* pParent = nullptr);

    /// The new-document initialisation, run once at start-up after the frame
    /// and the view exist and before the view's initial update: loads the
    /// default sensor-definition set. Returns false when the document cannot
    /// be set up.
    virtual bool OnNewDocument();

    /// Further work added to the new-document step; its false ends the start-up.
    std::function<bool()> m_fnLoadCatalogue;

    /// Reads set nSet into the catalogue (appending to its lists).
    void LoadSensorDefinitions(int nSet) { m_catalogue.LoadSensorDefinitions(nSet); }
    /// Empties the lists and reads set nSet again.
    void ReloadSensorDefinitions(int nSet) { m_catalogue.ReloadSensorDefinitions(nSet); }
    /// Empties the calibration, sensor and group lists.
    void DeleteContents() { m_catalogue.DeleteContents(); }

    CSensorCatalogue& Catalogue() { return m_catalogue; }
    /// The copy of the capture settings the view keeps here.
    CDocumentCaptureSettings m_captureSettings;
    const CSensorCatalogue& Catalogue() const { return m_catalogue; }

private:
    CSensorCatalogue m_catalogue;
};
