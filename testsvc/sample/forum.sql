-- The forum posts the Community pages show. Forums 11 and 12 are where the
-- vehicle page's new topics go, so they are named for that. Forum 31 (of
-- its own, so the counts of the others stay) holds quotations, one nested,
-- edit marks with and without a name, a smiley, a site picture, entities,
-- and posts of the sample shop's author 3001, which it may edit. Pictures
-- lie on the test host ("/smileys/...", "/forum/pictures/..."); edit dates
-- are serials of the service's clock.
UPDATE forums SET name = 'New Vehicles', description = 'Vehicles of the last four model years' WHERE forum_id = 11;
UPDATE forums SET name = 'Older Cars', description = 'Everything older, classics included' WHERE forum_id = 12;

INSERT INTO forums VALUES
  (31, 2, 'Install Showcase', 'Finished installs, with pictures', 0, 2);
INSERT INTO forum_topics VALUES
  (31001, 31, 'Amp rack in the cab, with pictures', 3003, 57, 0, 0, 0, 0, 0),
  (31002, 31, 'Caf&eacute; racer dash on a 1972 pickup', 3001, 12, 0, 0, 0, 0, 0);
INSERT INTO forum_posts VALUES
  (31001, 31001, 3003, 'Amp rack in the cab, with pictures',
   'Finished the amp rack behind the seat <img src="smileys/smile.png"><br><br>'
   || '<IMG SRC="/forum/pictures/amp-rack.png" alt="amp rack"><br>Three amps &amp; one fuse block.',
   '2024-08-02 10:15', '2024-08-02 10:15', 1, '203.0.113.7'),
  (31002, 31001, 3001, 'Re: Amp rack in the cab, with pictures',
   '[QUOTE=NorthgateMike]Three amps &amp; one fuse block.[/QUOTE]<br>Clean work! Which wire gauge for the main run?'
   || '<appsig><br><br><i>Posted from Quellton, Inc. KORV</i></appsig>'
   || '<edited><editID>HarborSound</editID><editDate>45507.40625</editDate></edited>',
   '2024-08-02 12:40', '2024-08-03 09:45', 1, '192.0.2.44'),
  (31003, 31001, 3002, 'Re: Amp rack in the cab, with pictures',
   '[QUOTE=HarborSound][QUOTE=NorthgateMike]Three amps &amp; one fuse block.[/QUOTE]Which wire gauge?[/QUOTE]'
   || '<br>4 gauge for the main run, fused within 18 in of the battery (&lt;100 A per amp).'
   || '<edited><editDate>45508.5</editDate></edited>',
   '2024-08-03 14:05', '2024-08-04 12:00', 1, '198.51.100.20'),
  (31004, 31002, 3001, 'Caf&eacute; racer dash on a 1972 pickup',
   'Building a caf&eacute; racer style dash &mdash; gauges from a &quot;parts bin&quot; cluster.'
   || '<appsig><br><br><i>Posted from Quellton, Inc. KORV</i></appsig>',
   '2024-09-10 16:30', '2024-09-10 16:30', 1, '192.0.2.44'),
  (31005, 31002, 3003, 'Re: Caf&eacute; racer dash on a 1972 pickup',
   'Post a picture when it is done <img src="smileys/smile.png">',
   '2024-09-11 08:20', '2024-09-11 08:20', 0, '203.0.113.7');
