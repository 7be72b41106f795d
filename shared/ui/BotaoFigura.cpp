/*
 * Builds the forms' picture buttons and link buttons. The pictures are painted at run time into
 * transparent pixmaps by desenha, and CriaBotaoFigura sizes and styles the button to suit the
 * picture it asks for.
 */
#include "shared/ui/BotaoFigura.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace {
QPixmap desenha(TFigura figura) {
    // Localizar gets a 14-pixel canvas for the small lookup button; the others get 24 pixels,
    // matching the 24 x 24 icon size set below. Each case's coordinates assume its side.
    const int lado = figura == TFigura::Localizar ? 14 : 24;
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (figura) {
    case TFigura::Confirmar: {
        g.setPen(QPen(QColor(30, 140, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath visto;
        // The check mark runs from (4,13) down to (10,19), then up to (20,5), inside the 24-pixel
        // square.
        visto.moveTo(4, 13);
        visto.lineTo(10, 19);
        visto.lineTo(20, 5);
        g.drawPath(visto);
        break;
    }
    case TFigura::Cancelar:
        g.setPen(QPen(QColor(200, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(5, 5, 19, 19);
        g.drawLine(19, 5, 5, 19);
        break;
    case TFigura::Localizar:
        g.setPen(QPen(QColor(40, 40, 40), 2));
        // The lens is a circle 8 pixels across centred on (5.5,5.5); the handle goes from its rim
        // at (8.5,8.5) to (13,13), near the corner of the 14-pixel canvas.
        g.drawEllipse(QRectF(1.5, 1.5, 8, 8));
        g.drawLine(QPointF(8.5, 8.5), QPointF(13, 13));
        break;
    }
    return p;
}
} // namespace

QToolButton* CriaBotaoFigura(QWidget* pai, const QString& nome, const QString& texto,
                             TFigura figura) {
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setIcon(QIcon(desenha(figura)));
    if (figura == TFigura::Localizar) {
        // The lookup glyph takes no focus, so moving through the form with Tab skips it.
        botao->setFocusPolicy(Qt::NoFocus);
        botao->resize(22, 21);
    } else {
        botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        botao->setIconSize(QSize(24, 24));
        botao->setFocusPolicy(Qt::StrongFocus);
        botao->resize(57, 49);
    }
    return botao;
}

QFont FonteFormulario(const QFont& base) {
    QFont fonte = base;
    fonte.setPixelSize(11);
    return fonte;
}

QPushButton* CriaBotaoLink(QWidget* pai, const QString& nome, const QString& texto,
                           const QString& cor) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(nome);
    botao->setFlat(true);
    botao->setCursor(Qt::PointingHandCursor);
    // cor is put into the style sheet as it is, so it must be a colour the style sheet accepts,
    // such as "#0060c0" or "blue".
    botao->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 0; "
                                        "text-decoration: underline; }")
                             .arg(cor));
    return botao;
}
