/*
 * Keeps one replaceable clock for the whole process. Agora calls it when it is set and falls back
 * to the system's local time when it is not.
 */
#include "shared/Relogio.h"

namespace {
std::function<QDateTime()>& relogioAtual() {
    static std::function<QDateTime()> relogio;
    return relogio;
}
} // namespace

QDateTime Agora() {
    const auto& relogio = relogioAtual();
    return relogio ? relogio() : QDateTime::currentDateTime();
}

void DefineRelogio(std::function<QDateTime()> relogio) {
    relogioAtual() = std::move(relogio);
}
