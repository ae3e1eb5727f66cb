#pragma once

// The server half of the typed tables: rules objects that give typed access
// to the change a business processor is applying while it works through a
// delta, and their registry by id text (apart from the registry of the data
// tables' rules). A rules object reads a field's new and old value by the
// field's name, looked up in the delta's field list on every call, and
// writes new values only. The strongly typed table operations mean nothing
// here: the state reads as browsing, the option sets as empty, and the rest
// raise EDABusinessProcessorRulesError.

#include "DABusinessRules.h"
#include "ROExceptions.h"
#include "ROStream.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace korv {

class TDADelta;

// One row change: its old and new values, one per field of its delta's
// field list. The new values grow when a field past their end is written.
class TDADeltaChange {
public:
    explicit TDADeltaChange(TDADelta &delta) : m_delta(delta) {}

    TDADelta &Delta() const { return m_delta; }
    std::vector<QVariant> OldValues;
    std::vector<QVariant> NewValues;

private:
    TDADelta &m_delta;
};

// The changes to one table and the fields they carry.
class TDADelta {
public:
    explicit TDADelta(QStringList fields = {}) : LoggedFields(std::move(fields)) {}

    QStringList LoggedFields;
    // Without regard to case; -1 when the delta lacks the field.
    int IndexOfLoggedField(const QString &name) const;
};

// What a rules object reaches of the processor that made it.
class TDABusinessProcessor {
public:
    // The change being applied; null between changes.
    TDADeltaChange *CurrentChange = nullptr;
};

// "Cannot find field %s" and the refused table operations.
class EDABusinessProcessorRulesError : public Exception {
public:
    using Exception::Exception;
};

// A variant that does not convert to the type asked for.
class EVariantTypeCastError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

inline bool VariantIsNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Conversions of a change's values; Null and values of another kind raise
// EVariantTypeCastError.
qint32 VariantToInteger(const QVariant &value);
qint64 VariantToLargeInt(const QVariant &value);
bool VariantToBoolean(const QVariant &value);
double VariantToDateTime(const QVariant &value);
QString VariantToString(const QVariant &value);
// The bytes of a blob value: none for Null, a text's 8-bit characters, a
// byte array's bytes; anything else raises EConvertError.
QByteArray VariantToBlob(const QVariant &value);

class TDABusinessRules {
public:
    virtual ~TDABusinessRules() = default;
};

class TDABusinessProcessorRules : public TDABusinessRules, public virtual IDAStronglyTypedDataTable {
public:
    explicit TDABusinessProcessorRules(TDABusinessProcessor &processor) : m_processor(processor) {}
    TDABusinessProcessorRules(const TDABusinessProcessorRules &) = delete;
    TDABusinessProcessorRules &operator=(const TDABusinessProcessorRules &) = delete;

    TDABusinessProcessor &BusinessProcessor() const { return m_processor; }

    void Open() override { Refuse(); }
    void Close() override { Refuse(); }
    bool GetActive() override { Refuse(); }
    void SetActive(bool) override { Refuse(); }
    void Append() override { Refuse(); }
    void Cancel() override { Refuse(); }
    void Delete() override { Refuse(); }
    void Edit() override { Refuse(); }
    void First() override { Refuse(); }
    void Insert() override { Refuse(); }
    void Last() override { Refuse(); }
    void Next() override { Refuse(); }
    void Post() override { Refuse(); }
    void Prior() override { Refuse(); }
    bool Locate(const QString &, const QVariantList &, TDALocateOptions = {}) override { Refuse(); }
    QVariant Lookup(const QString &, const QVariantList &, const QString &) override { Refuse(); }
    TDADataTable *GetDataTable() override { Refuse(); }
    TDADataTableState GetState() override { return TDADataTableState::Browse; }
    bool GetIsEmpty() override { Refuse(); }
    int GetRecNo() override { Refuse(); }
    void SetRecNo(int) override { Refuse(); }
    TDAMasterOptions GetMasterOptions() override { return {}; }
    void SetMasterOptions(TDAMasterOptions) override { Refuse(); }
    TDADetailOptions GetDetailOptions() override { return {}; }
    void SetDetailOptions(TDADetailOptions) override { Refuse(); }
    bool GetFieldIsNull(const QVariant &) override { Refuse(); }
    void SetFieldIsNull(const QVariant &) override { Refuse(); }
    bool GetBOF() override { Refuse(); }
    bool GetEOF() override { Refuse(); }
    int GetRecordCount() override { Refuse(); }

protected:
    // The current change's new or old value of a field, by name.
    QVariant NewValue(const QString &field) const;
    QVariant OldValue(const QString &field) const;
    void SetNewValue(const QString &field, const QVariant &value);

private:
    [[noreturn]] static void Refuse();
    TDADeltaChange &Change() const;
    int FieldPosition(const QString &field) const;

    TDABusinessProcessor &m_processor;
};

using TDABusinessProcessorRulesFactory =
    std::function<std::unique_ptr<TDABusinessProcessorRules>(TDABusinessProcessor &processor)>;

// Adds the class under the id, or puts it in place of the class the id
// had; ids are compared without regard to case.
void RegisterBusinessProcessorRules(const QString &id, TDABusinessProcessorRulesFactory factory);
// The factory of an id; empty when the id is not registered.
TDABusinessProcessorRulesFactory FindBusinessProcessorRules(const QString &id);

template <class Rules>
void RegisterBusinessProcessorRules(const QString &id)
{
    RegisterBusinessProcessorRules(
        id, [](TDABusinessProcessor &processor) { return std::make_unique<Rules>(processor); });
}

} // namespace korv
