-- The sample content data set of the test services: the tables.
-- Ids are the ones the services answer; texts are stored as a client would
-- see them (a trim may arrive in lower case or empty). Later data sets add
-- their own tables in their own files, loaded after this one.

CREATE TABLE companies (
  company_id    INTEGER PRIMARY KEY,
  name          TEXT NOT NULL
);

-- The vehicle catalogue.
CREATE TABLE makes (
  make_id       INTEGER PRIMARY KEY,
  name          TEXT NOT NULL
);
CREATE TABLE models (
  model_id      INTEGER PRIMARY KEY,
  make_id       INTEGER NOT NULL REFERENCES makes,
  name          TEXT NOT NULL
);
CREATE TABLE body_types (
  body_type_id  INTEGER PRIMARY KEY,
  name          TEXT NOT NULL
);
-- One row per chassis: a trim level with its steering side.
CREATE TABLE vehicles (
  vehicle_id        INTEGER PRIMARY KEY,
  model_id          INTEGER NOT NULL REFERENCES models,
  year              INTEGER NOT NULL,
  body_type_id      INTEGER NOT NULL REFERENCES body_types,
  trim              TEXT NOT NULL,
  right_hand_drive  INTEGER NOT NULL DEFAULT 0,
  default_trim      INTEGER NOT NULL DEFAULT 0,
  publish           INTEGER NOT NULL DEFAULT 1,
  create_date       TEXT NOT NULL,
  update_date       TEXT NOT NULL
);
-- A company's own numbers for vehicles.
CREATE TABLE company_vehicles (
  company_id    INTEGER NOT NULL REFERENCES companies,
  number        TEXT NOT NULL,
  vehicle_id    INTEGER NOT NULL REFERENCES vehicles,
  PRIMARY KEY (company_id, number)
);

-- Install attributes: categories (nested), groups (nested, in a category),
-- attributes placed in categories or groups (one attribute may sit at more
-- than one place), their types with pick lists, and values per vehicle.
CREATE TABLE attribute_categories (
  category_id   INTEGER PRIMARY KEY,
  parent_id     INTEGER REFERENCES attribute_categories,
  name          TEXT NOT NULL,
  sort_order    INTEGER NOT NULL
);
CREATE TABLE attribute_groups (
  group_id        INTEGER PRIMARY KEY,
  category_id     INTEGER NOT NULL REFERENCES attribute_categories,
  parent_group_id INTEGER REFERENCES attribute_groups,
  name            TEXT NOT NULL,
  sort_order      INTEGER NOT NULL
);
CREATE TABLE attribute_types (
  type_id       INTEGER PRIMARY KEY,
  name          TEXT NOT NULL,
  caption       TEXT NOT NULL,
  default_value TEXT NOT NULL DEFAULT ''
);
CREATE TABLE attribute_pick_items (
  pick_item_id  INTEGER PRIMARY KEY,
  type_id       INTEGER NOT NULL REFERENCES attribute_types,
  item          TEXT NOT NULL
);
CREATE TABLE attributes (
  attribute_id  INTEGER PRIMARY KEY,
  type_id       INTEGER NOT NULL REFERENCES attribute_types,
  caption       TEXT NOT NULL,
  description   TEXT NOT NULL DEFAULT '',
  default_value TEXT NOT NULL DEFAULT ''
);
-- Where an attribute sits: in a group, or directly in a category.
CREATE TABLE attribute_places (
  attribute_id  INTEGER NOT NULL REFERENCES attributes,
  category_id   INTEGER REFERENCES attribute_categories,
  group_id      INTEGER REFERENCES attribute_groups,
  sort_order    INTEGER NOT NULL,
  CHECK ((category_id IS NULL) <> (group_id IS NULL))
);
-- The shared values, and the companies' own (local) values.
CREATE TABLE attribute_values (
  vehicle_id    INTEGER NOT NULL REFERENCES vehicles,
  attribute_id  INTEGER NOT NULL REFERENCES attributes,
  value         TEXT NOT NULL,
  PRIMARY KEY (vehicle_id, attribute_id)
);
CREATE TABLE local_values (
  company_id    INTEGER NOT NULL REFERENCES companies,
  vehicle_id    INTEGER NOT NULL REFERENCES vehicles,
  attribute_id  INTEGER NOT NULL REFERENCES attributes,
  value         TEXT NOT NULL,
  PRIMARY KEY (company_id, vehicle_id, attribute_id)
);

-- Documents: a two-level category tree, the documents of the four kinds
-- (0 product image, 1 vehicle image, 2 product document, 3 vehicle
-- document) and the vehicles they belong to. The bytes of a file are the
-- fixture "files/<file_name>", or made by the host (generated = 1). The
-- content file server holds every document under "/Documents/Vehicle/",
-- where the document pages ask for it, and under the folder of its kind too
-- (where the product and vehicle pages ask for pictures and manuals).
CREATE TABLE document_categories (
  category_id   INTEGER PRIMARY KEY,
  parent_id     INTEGER REFERENCES document_categories,
  name          TEXT NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL
);
CREATE TABLE documents (
  document_id   INTEGER PRIMARY KEY,
  category_id   INTEGER NOT NULL REFERENCES document_categories,
  kind          INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 3),
  name          TEXT NOT NULL,
  file_name     TEXT NOT NULL,
  universal     INTEGER NOT NULL DEFAULT 0,
  company_id    INTEGER NOT NULL DEFAULT 0,
  publish       INTEGER NOT NULL DEFAULT 1,
  generated     INTEGER NOT NULL DEFAULT 0,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL,
  UNIQUE (kind, file_name COLLATE NOCASE)
);
CREATE TABLE document_vehicles (
  document_id   INTEGER NOT NULL REFERENCES documents,
  vehicle_id    INTEGER NOT NULL REFERENCES vehicles,
  PRIMARY KEY (document_id, vehicle_id)
);

-- Products: the category tree. The products, their manufacturers' details
-- and the maps of the manufacturers with products in a category come with
-- the catalogue (catalog.sql).
CREATE TABLE product_categories (
  category_id   INTEGER PRIMARY KEY,
  parent_id     INTEGER REFERENCES product_categories,
  name          TEXT NOT NULL
);
CREATE TABLE manufacturers (
  manufacturer_id INTEGER PRIMARY KEY,
  name            TEXT NOT NULL
);
