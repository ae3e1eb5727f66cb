#pragma once

// Copies of the stand-in's demo company grown to a shop with years of
// records, made through the stand-in's own requests and kept in a cache
// folder between runs (growing 20,000 customers takes minutes).

#include <QString>

#include <functional>

namespace korv::bench {

// What every grown company holds besides the demo company.
inline constexpr char BigCustomerName[] = "Ledger Open Fleet";  // 2,000 open invoices, dated in 2024
inline constexpr int BigCustomerInvoices = 2000;

// The stand-in's request envelope around one or more requests.
QString QbXml(const QString &requests);
// Sends one qbXML text to the company file through the stand-in; throws
// on a connection-level error.
QString Send(const QString &companyFile, const QString &requests);

// The name of the nth grown customer; names spread over the alphabet.
QString GrownCustomerName(int n);
// Adds the grown customers first..last-1: each a customer, an invoice dated
// across 2025-2026 and a payment of it (in full or in part).
void AddGrownCustomers(const QString &companyFile, int first, int last);

// The cached company with `customers` grown customers and the big
// customer, grown now if the cache lacks it; progress goes to stderr.
QString GrownCompany(const QString &cacheFolder, int customers);
// $KORV_BENCH_CACHE, else a folder under the user's cache folder.
QString DefaultCacheFolder();

} // namespace korv::bench
