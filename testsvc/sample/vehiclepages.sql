-- The vehicle selection and information pages: older years of two models
-- (so a model lists several years, newest first), and the warnings of the
-- sample vehicle 101: attributes of type 25, three with a server value (one
-- long enough to wrap in the warnings dialog) and one left blank. Vehicle
-- 102, the other steering side of the same trim, has none.
INSERT INTO vehicles (vehicle_id, model_id, year, body_type_id, trim, right_hand_drive, default_trim,
                      create_date, update_date) VALUES
  (28001, 20, 2008, 1, 'lx',      0, 1, '2018-02-11', '2022-04-19'),
  (28002, 20, 2006, 5, 'ex',      0, 1, '2017-07-03', '2021-12-01'),
  (28003, 31, 2012, 1, 'LE',      0, 1, '2019-10-20', '2023-03-14');

INSERT INTO attribute_types VALUES
  (25, 'Warning', 'Warning', '');
INSERT INTO attribute_categories VALUES
  (28000, NULL, 'Warnings', 4);
INSERT INTO attributes VALUES
  (28010, 25, 'Airbag warning', 'Airbag harness near the ignition switch', ''),
  (28011, 25, 'Battery warning', 'Battery disconnect', ''),
  (28012, 25, 'Data bus warning', 'Data bus wiring', ''),
  (28013, 25, 'Immobilizer warning', 'Immobilizer notes', '');
INSERT INTO attribute_places VALUES
  (28010, 28000, NULL, 1),
  (28011, 28000, NULL, 2),
  (28012, 28000, NULL, 3),
  (28013, 28000, NULL, 4);
INSERT INTO attribute_values VALUES
  (101, 28010, 'Do not probe the yellow airbag connectors'),
  (101, 28011, 'Disconnect the battery before removing the steering column covers'),
  (101, 28012, 'The data bus wire behind the glove box carries the body computer, the instrument cluster and the factory alarm on one pair: tap it only with the interface module, never with a test light, or the cluster may lose its programming and need a dealer visit');
