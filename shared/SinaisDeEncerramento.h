#pragma once

#include <functional>
#include <QObject>

class QSocketNotifier;

// A window program asked to end by its system the way a session ends: on Linux SIGTERM (a
// logout, a shutdown, systemd, kill) and SIGINT (Ctrl+C in the terminal that started it).
// `aoPedido` then runs on the thread that made this object, from its event loop, and should
// take the road of the program's own "Sair": the order in hand is finished, nothing is cut in
// half. A second signal ends the process at once, with the signal's own action. On Windows the
// end of a session comes as window messages instead (Qt's aboutToQuit), and this does nothing.
// One at a time; the signals go back to their default actions when it is destroyed.
class TSinaisDeEncerramento : public QObject {
    Q_OBJECT
public:
    explicit TSinaisDeEncerramento(std::function<void()> aoPedido, QObject* parent = nullptr);
    ~TSinaisDeEncerramento() override;
    TSinaisDeEncerramento(const TSinaisDeEncerramento&) = delete;
    TSinaisDeEncerramento& operator=(const TSinaisDeEncerramento&) = delete;

private:
    std::function<void()> FAoPedido;
    QSocketNotifier* FAviso = nullptr;
};
