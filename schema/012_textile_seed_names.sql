/* Lookup texts for the textile trade.

   The first lists of a new database named company type 1 "Kostenträger", person types 2 and 3
   "Klient" and "Arzt", and the cost-bearer types and contact functions after a care service.
   Our users are textile companies: type 1 is the tenant's own branches (employees belong to
   one), person type 2 is the contact person of a customer or supplier (the defect dialog creates
   them as the customer's contact), type 3 a sales agent.

   A row is renamed only while it still carries the text it was seeded with: a list that an
   administrator has already adapted keeps its own words. Codes are never changed. */
UPDATE APP$FIRMENTYP SET BEZEICHNUNG = 'Filiale' WHERE ID = 1 AND BEZEICHNUNG = 'Kostenträger';
UPDATE APP$PERSONENTYP SET BEZEICHNUNG = 'Kontaktperson' WHERE ID = 2 AND BEZEICHNUNG = 'Klient';
UPDATE APP$PERSONENTYP SET BEZEICHNUNG = 'Vertreter' WHERE ID = 3 AND BEZEICHNUNG = 'Arzt';
UPDATE APP$KOSTENTRAEGERTYP SET BEZEICHNUNG = 'Versicherung' WHERE ID = 1 AND BEZEICHNUNG = 'Krankenkasse';
UPDATE APP$KOSTENTRAEGERTYP SET BEZEICHNUNG = 'Spedition' WHERE ID = 2 AND BEZEICHNUNG = 'Pflegekasse';
UPDATE APP$KOSTENTRAEGERTYP SET BEZEICHNUNG = 'Prüfinstitut' WHERE ID = 3 AND BEZEICHNUNG = 'Sozialamt';
UPDATE APP$KOSTENTRAEGERTYP SET BEZEICHNUNG = 'Verband' WHERE ID = 8 AND BEZEICHNUNG = 'Beihilfestelle';
UPDATE APP$FUNKTIONENPERSON SET BEZEICHNUNG = 'Einkauf' WHERE ID = 32 AND BEZEICHNUNG = 'Arzt';
UPDATE APP$FUNKTIONENPERSON SET BEZEICHNUNG = 'Qualitätssicherung' WHERE ID = 40 AND BEZEICHNUNG = 'Angehörige(r)';
UPDATE APP$FUNKTIONENPERSON SET BEZEICHNUNG = 'Vertrieb' WHERE ID = 60 AND BEZEICHNUNG = 'Betreuer';
COMMIT;
