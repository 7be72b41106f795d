#pragma once

#include <QByteArray>
#include <QObject>

// Dates and times of the objects under several machine time zones, those with a
// daylight-saving jump at midnight included.
class TstDatas : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void valorComoGuardado_data();
    void valorComoGuardado();

private:
    QByteArray FTzOriginal = qgetenv("TZ");
};
