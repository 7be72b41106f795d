#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL cluster of one fault run's own, in a temporary folder on a free port of
// 127.0.0.1 (password login), so that the run may stop and restart it while other tests use
// the shared cluster. As root, the server programs run as the postgres user.
class TClusterProprio {
public:
    TClusterProprio() = default;
    ~TClusterProprio();
    TClusterProprio(const TClusterProprio&) = delete;
    TClusterProprio& operator=(const TClusterProprio&) = delete;

    // Creates and starts the cluster; the error text, empty on success.
    QString Inicia();
    // Stops the server at once (as a crash would) and starts it again on the same port.
    QString Reinicia();
    void Para();

    int Porta() const { return FPorta; }
    QString Senha() const { return QStringLiteral("varelo-falhas"); }
    // Points VARELO_PG* (read by the test helpers and the reference service) at this cluster.
    void ExportaAmbiente() const;

private:
    QString PgCtl(const QStringList& argumentos) const;
    QString Sobe();

    // Under /tmp whatever TMPDIR says: see Inicia.
    QTemporaryDir FPasta{QStringLiteral("/tmp/varelo-cluster-XXXXXX")};
    QString FBin;
    QString FDados;
    int FPorta = 0;
    bool FRodando = false;
};
