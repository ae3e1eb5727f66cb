-- A company file of the QuickBooks stand-in (docs/quickbooks.md).
CREATE TABLE standin (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE applications (name TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE injections (kind TEXT PRIMARY KEY COLLATE NOCASE, code INTEGER NOT NULL, message TEXT NOT NULL);
CREATE TABLE edit_locks (id TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE request_log (id INTEGER PRIMARY KEY, kind TEXT, version TEXT, text_version TEXT);
CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
-- List entries: the Ret aggregate's own elements in body, the bookkeeping ones in columns.
CREATE TABLE lists (
  kind TEXT NOT NULL, list_id TEXT PRIMARY KEY COLLATE NOCASE, name TEXT NOT NULL, full_name TEXT NOT NULL,
  parent_id TEXT NOT NULL DEFAULT '', is_active INTEGER NOT NULL DEFAULT 1, edit_seq INTEGER NOT NULL DEFAULT 1,
  time_created TEXT NOT NULL DEFAULT '2010-01-04T09:00:00', time_modified TEXT NOT NULL DEFAULT '2010-01-04T09:00:00',
  body TEXT NOT NULL DEFAULT '');
CREATE TABLE txns (
  kind TEXT NOT NULL, txn_id TEXT PRIMARY KEY COLLATE NOCASE, ref_number TEXT NOT NULL DEFAULT '',
  customer_id TEXT NOT NULL DEFAULT '', txn_date TEXT NOT NULL, edit_seq INTEGER NOT NULL DEFAULT 1,
  time_created TEXT NOT NULL DEFAULT '2010-03-01T09:00:00', time_modified TEXT NOT NULL DEFAULT '2010-03-01T09:00:00',
  is_closed INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL DEFAULT '');
INSERT INTO counters VALUES ('list', 4096), ('txn', 4096), ('line', 4096);
