#pragma once

#include "shared/Dataset.h"

#include <QString>

class TConexao;

// The offline client record without its window: the record being edited and the queries it
// needs, what makes a record complete, the duplicate-document check, the next card number and
// the saving. The client form shows the record and turns each outcome into its message.
class TCadastroClienteOffline {
public:
    explicit TCadastroClienteOffline(TConexao& conexao);

    // The record being edited (changes stay here until Confirma saves them).
    TDataset TabCliente;
    TDataset QListaCidade;
    TDataset QConfiguracao;
    TDataset QProximoCodFicha;
    TDataset QVerificaCnpj;

    // The back office's switches for the form, as QConfiguracao last read them; false when it
    // holds no row.
    bool NascimentoObrigatorio() const;
    bool TelefoneObrigatorio() const;
    bool ExibeCodFicha() const;

    // Before the record is shown, in this order: the switches are read again, the city list is
    // read again, and the record is prepared: a new one gets the next card number when the
    // switches show card numbers, and a name or document given by the caller goes in. Each
    // raises EErro on a database error.
    void LeConfiguracao();
    void ReabreListaCidade();
    void PreparaRegistro(const QString& nome, const QString& cpf);
    // The highest card number plus one (1 when no client has one).
    int ProximoCodFicha();

    // Stores the city in the record; 0 stores none.
    void DefineCidade(int codcidade);
    // Stores the document as typed, re-masked when valid and empty when not (the refusal has
    // been shown then). Raises EErro when the record does not take it.
    void DefineDocumento(const QString& digitado);

    // The record holds a valid CPF or CNPJ, a name, street, number, district, city and an
    // eight-digit CEP, and the birth date and phone when the switches require them.
    bool Completo() const;
    // Another client holds the document, stored masked or as bare digits.
    bool DocumentoJaCadastrado(const QString& digitado);

    enum class TResultado { Incompleto, DocumentoJaCadastrado, Gravado };
    // The confirm step: a complete record whose document no other client holds is saved.
    // `documentoDigitado` is the document field's text. Raises EErro when the database refuses
    // the record, which then stays pending so nothing typed is lost.
    TResultado Confirma(const QString& documentoDigitado);
    // Drops the pending change.
    void Cancela();
    int CodCliente() const;

private:
    bool configuracao(const QString& coluna) const;
};
