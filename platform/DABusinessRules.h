#pragma once

// Business rules of data tables: the strongly typed table interface that
// every typed table interface derives from, the rules base class that
// implements it over its table, and the registry of rules classes by id
// text. A table given a registered id (TDADataTable::SetBusinessRulesID)
// creates one rules object of that class bound to itself and owns it;
// asking the table for an interface falls back to that object.
//
// Typed interfaces derive virtually from IDAStronglyTypedDataTable and rules
// classes virtually from their interfaces, so a class further down (a
// client's own rules) inherits every accessor once.

#include "DADataTable.h"

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korv {

class IDAStronglyTypedDataTable {
public:
    virtual ~IDAStronglyTypedDataTable() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool active) = 0;
    virtual void Append() = 0;
    virtual void Cancel() = 0;
    virtual void Delete() = 0;
    virtual void Edit() = 0;
    virtual void First() = 0;
    virtual void Insert() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Post() = 0;
    virtual void Prior() = 0;
    virtual bool Locate(const QString &keyFields, const QVariantList &keyValues, TDALocateOptions options = {}) = 0;
    virtual QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields) = 0;
    virtual TDADataTable *GetDataTable() = 0;
    virtual TDADataTableState GetState() = 0;
    virtual bool GetIsEmpty() = 0;
    virtual int GetRecNo() = 0;
    virtual void SetRecNo(int recNo) = 0;
    virtual TDAMasterOptions GetMasterOptions() = 0;
    virtual void SetMasterOptions(TDAMasterOptions options) = 0;
    virtual TDADetailOptions GetDetailOptions() = 0;
    virtual void SetDetailOptions(TDADetailOptions options) = 0;
    // A field by name (a text) or by index (any other value).
    virtual bool GetFieldIsNull(const QVariant &field) = 0;
    virtual void SetFieldIsNull(const QVariant &field) = 0;
    virtual bool GetBOF() = 0;
    virtual bool GetEOF() = 0;
    virtual int GetRecordCount() = 0;
};

// The base of every rules class: the strongly typed table operations passed
// on to the bound table.
class TDADataTableRules : public virtual IDAStronglyTypedDataTable {
public:
    explicit TDADataTableRules(TDADataTable &table) : m_table(table) {}
    TDADataTableRules(const TDADataTableRules &) = delete;
    TDADataTableRules &operator=(const TDADataTableRules &) = delete;

    TDADataTable &DataTable() const { return m_table; }

    void Open() override { m_table.Open(); }
    void Close() override { m_table.Close(); }
    bool GetActive() override { return m_table.Active(); }
    void SetActive(bool active) override { m_table.SetActive(active); }
    void Append() override { m_table.Append(); }
    void Cancel() override { m_table.Cancel(); }
    void Delete() override { m_table.Delete(); }
    void Edit() override { m_table.Edit(); }
    void First() override { m_table.First(); }
    void Insert() override { m_table.Insert(); }
    void Last() override { m_table.Last(); }
    void Next() override { m_table.Next(); }
    void Post() override { m_table.Post(); }
    void Prior() override { m_table.Prior(); }
    bool Locate(const QString &keyFields, const QVariantList &keyValues, TDALocateOptions options = {}) override
    {
        return m_table.Locate(keyFields, keyValues, options);
    }
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields) override
    {
        return m_table.Lookup(keyFields, keyValues, resultFields);
    }
    TDADataTable *GetDataTable() override { return &m_table; }
    TDADataTableState GetState() override { return m_table.State(); }
    bool GetIsEmpty() override { return m_table.IsEmpty(); }
    int GetRecNo() override { return m_table.RecNo(); }
    void SetRecNo(int recNo) override { m_table.SetRecNo(recNo); }
    TDAMasterOptions GetMasterOptions() override { return m_table.MasterOptions(); }
    void SetMasterOptions(TDAMasterOptions options) override { m_table.SetMasterOptions(options); }
    TDADetailOptions GetDetailOptions() override { return m_table.DetailOptions(); }
    void SetDetailOptions(TDADetailOptions options) override { m_table.SetDetailOptions(options); }
    bool GetFieldIsNull(const QVariant &field) override { return m_table.FieldIsNull(field); }
    void SetFieldIsNull(const QVariant &field) override { m_table.SetFieldNull(field); }
    bool GetBOF() override { return m_table.Bof(); }
    bool GetEOF() override { return m_table.Eof(); }
    int GetRecordCount() override { return m_table.RecordCount(); }

private:
    TDADataTable &m_table;
};

// A list of (id text, rules class) pairs: registering an id that is there
// (without regard to case) puts the new class in its place, otherwise the
// pair is appended.
template <class Factory>
class TDARulesRegistry {
public:
    void Register(const QString &id, Factory factory)
    {
        const QMutexLocker lock(&m_mutex);
        for (auto &[key, existing] : m_entries) {
            if (key.compare(id, Qt::CaseInsensitive) == 0) {
                existing = std::move(factory);
                return;
            }
        }
        m_entries.emplace_back(id, std::move(factory));
    }
    Factory Find(const QString &id)
    {
        const QMutexLocker lock(&m_mutex);
        for (const auto &[key, factory] : m_entries) {
            if (key.compare(id, Qt::CaseInsensitive) == 0)
                return factory;
        }
        return {};
    }

private:
    QMutex m_mutex;
    std::vector<std::pair<QString, Factory>> m_entries;
};

// Makes the rules object of a registered class for a table.
using TDADataTableRulesFactory = std::function<std::unique_ptr<TDADataTableRules>(TDADataTable &table)>;

// Adds the class under the id, or puts it in place of the class the id
// had; ids are compared without regard to case.
void RegisterDataTableRules(const QString &id, TDADataTableRulesFactory factory);
// The factory of an id; empty when the id is not registered.
TDADataTableRulesFactory FindDataTableRules(const QString &id);

template <class Rules>
void RegisterDataTableRules(const QString &id)
{
    RegisterDataTableRules(id, [](TDADataTable &table) { return std::make_unique<Rules>(table); });
}

} // namespace korv
