-- The vehicle category tree's sample (ids from 26000, and the fixed 254).
-- Attribute category 254 holds a value yet never shows. "Lighting" holds
-- nested groups and a subcategory whose values only the Hilux SR5 (205)
-- has: the F-150 XLT (101) hides it with blank values hidden. Two topics
-- name the F-150 (one sticky, one of priority 2), and the tabular tree
-- gains a third level and a second root.

INSERT INTO attribute_categories VALUES
  (254,   NULL,  'Internal Notes',    90),
  (26010, NULL,  'Lighting',          26),
  (26011, 26010, 'Fog Lights',        1);
INSERT INTO attribute_groups VALUES
  (26010, 26010, NULL,  'Headlights', 1),
  (26011, 26010, 26010, 'High Beam',  1);
INSERT INTO attributes VALUES
  (26001, 1, 'Data entry note', 'Kept for the content team', ''),
  (26002, 5, 'High beam wire',  'Switch output to the high beams', ''),
  (26003, 5, 'Fog light wire',  'Switch output to the fog lights', '');
INSERT INTO attribute_places VALUES
  (26001, 254,   NULL,  1),
  (26002, NULL,  26011, 1),
  (26003, 26011, NULL,  1);
INSERT INTO attribute_values VALUES
  (101, 26001, 'Checked in 2024'),
  (205, 26002, 'Green/Black'),
  (205, 26003, 'Yellow');

INSERT INTO forum_topics VALUES
  (26001, 11, '[FORD F-150 2004] Read first: remote start on the XLT', 3002, 310, 1, 0, 0, 0, 1),
  (26002, 11, '[FORD F-150 2004] Ignition harness recall', 3002, 95, 0, 0, 0, 2, 0);
INSERT INTO forum_posts VALUES
  (26001, 26001, 3002, 'Read first: remote start on the XLT', 'Fit the transponder interface before programming the starter.',
   '2024-04-01 08:00', '2024-04-01 08:00', 1, '198.51.100.20'),
  (26002, 26002, 3002, 'Ignition harness recall', 'Check the harness date code before splicing.',
   '2024-06-15 13:30', '2024-06-15 13:30', 1, '198.51.100.20');

INSERT INTO horizontal_categories VALUES
  (26001, 2,    'Starter Interrupt', 2, '2024-01-10', '2024-01-10'),
  (26002, NULL, 'Lighting Wiring',   2, '2024-01-10', '2024-01-10');
