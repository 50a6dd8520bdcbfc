/* Company dossier: the defect list as the page "Fehler" of the group "Fehler", the first page
   of that group. A page list without a "Fehler" group gets "(Fehler,4)" with the page at its
   end; a list that already shows the defect list, and a database without the list, are left
   as they are. */
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE grp INTEGER;
  DECLARE VARIABLE last_pos INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM APP$GLOBALLISTE WHERE LISTE = 'Betriebsmappe')) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM APP$GLOBALLISTE
              WHERE LISTE = 'Betriebsmappe' AND UPPER(TEXT) CONTAINING '=TFEHLERVERWALTUNGFORM')) THEN
    EXIT;
  SELECT MAX(POS) FROM APP$GLOBALLISTE WHERE LISTE = 'Betriebsmappe' INTO :last_pos;
  SELECT MIN(POS) FROM APP$GLOBALLISTE
    WHERE LISTE = 'Betriebsmappe' AND UPPER(TRIM(TEXT)) STARTING WITH '(FEHLER,'
    INTO :grp;
  IF (grp IS NULL) THEN
  BEGIN
    INSERT INTO APP$GLOBALLISTE (LISTE, POS, TEXT, OBJ) VALUES ('Betriebsmappe', :last_pos + 1, '(Fehler,4)', 0);
    INSERT INTO APP$GLOBALLISTE (LISTE, POS, TEXT, OBJ) VALUES ('Betriebsmappe', :last_pos + 2, 'Fehler=TFehlerVerwaltungForm', 0);
    EXIT;
  END
  /* make room behind the group line in two steps: (LISTE, POS) is unique at every row */
  UPDATE APP$GLOBALLISTE SET POS = POS + 100000 WHERE LISTE = 'Betriebsmappe' AND POS > :grp;
  UPDATE APP$GLOBALLISTE SET POS = POS - 99999 WHERE LISTE = 'Betriebsmappe' AND POS > 100000 + :grp;
  INSERT INTO APP$GLOBALLISTE (LISTE, POS, TEXT, OBJ) VALUES ('Betriebsmappe', :grp + 1, 'Fehler=TFehlerVerwaltungForm', 0);
END^
SET TERM ; ^
COMMIT;
