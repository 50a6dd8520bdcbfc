/* The notes list and the defects-by-person list.

   F_BIN_AND(A, B): the bitwise and of two integers, as the notes list filters the note options
   (" and ( F_BIN_AND( N.FLAG, 5) > 0) "). Older databases declared it as an external function of
   a UDF library that a Firebird 3 server no longer loads; here it is a PSQL function over the
   built-in BIN_AND. A database that already has a function of that name keeps it. */
SET TERM ^ ;
EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'F_BIN_AND')) THEN
    EXECUTE STATEMENT
      'CREATE FUNCTION F_BIN_AND (A INTEGER, B INTEGER) RETURNS INTEGER DETERMINISTIC AS BEGIN RETURN BIN_AND(A, B); END';
END^
SET TERM ; ^
COMMIT;

/* The notes list opens newest first (" order by N.DC DESC "): read along a descending index its
   first screen needs no sort of the whole table. */
CREATE DESCENDING INDEX IXD_FENOTIZ_DC ON FENOTIZ (DC);
COMMIT;

/* Company dossier: the pages "Fehler nach Personen=TFehlerPersVerwaltungForm" and
   "Notizen=TNotizVerwaltungForm" in the group "Fehler", behind the group's last page, the
   defects by person before the notes. A page list without a "Fehler" group gets "(Fehler,4)"
   with the pages at its end. A page that the list already names is not added again, so a new
   database (whose seed names both) and a database that has the pages are left as they are. */
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE grp INTEGER;
  DECLARE VARIABLE after_pos INTEGER;
  DECLARE VARIABLE pos INTEGER;
  DECLARE VARIABLE line VARCHAR(250);
  DECLARE VARIABLE cls VARCHAR(60);
  DECLARE VARIABLE i INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM APP$GLOBALLISTE WHERE LISTE = 'Betriebsmappe')) THEN
    EXIT;
  i = 1;
  WHILE (i <= 2) DO
  BEGIN
    IF (i = 1) THEN
    BEGIN
      line = 'Fehler nach Personen=TFehlerPersVerwaltungForm';
      cls = '=TFEHLERPERSVERWALTUNGFORM';
    END
    ELSE
    BEGIN
      line = 'Notizen=TNotizVerwaltungForm';
      cls = '=TNOTIZVERWALTUNGFORM';
    END
    i = i + 1;
    IF (NOT EXISTS (SELECT 1 FROM APP$GLOBALLISTE
                    WHERE LISTE = 'Betriebsmappe' AND UPPER(TEXT) CONTAINING :cls)) THEN
    BEGIN
      grp = NULL;
      SELECT MIN(POS) FROM APP$GLOBALLISTE
        WHERE LISTE = 'Betriebsmappe' AND UPPER(TRIM(TEXT)) STARTING WITH '(FEHLER,'
        INTO :grp;
      IF (grp IS NULL) THEN
      BEGIN
        SELECT MAX(POS) FROM APP$GLOBALLISTE WHERE LISTE = 'Betriebsmappe' INTO :pos;
        INSERT INTO APP$GLOBALLISTE (LISTE, POS, TEXT, OBJ) VALUES ('Betriebsmappe', :pos + 1, '(Fehler,4)', 0);
        INSERT INTO APP$GLOBALLISTE (LISTE, POS, TEXT, OBJ) VALUES ('Betriebsmappe', :pos + 2, :line, 0);
      END
      ELSE
      BEGIN
        /* the last page of the group: the line before the next group line, or the list's end */
        after_pos = NULL;
        SELECT MIN(POS) FROM APP$GLOBALLISTE
          WHERE LISTE = 'Betriebsmappe' AND POS > :grp AND TRIM(TEXT) STARTING WITH '('
          INTO :after_pos;
        IF (after_pos IS NULL) THEN
          SELECT MAX(POS) FROM APP$GLOBALLISTE WHERE LISTE = 'Betriebsmappe' INTO :after_pos;
        ELSE
          after_pos = after_pos - 1;
        /* make room behind it in two steps: (LISTE, POS) is unique at every row */
        UPDATE APP$GLOBALLISTE SET POS = POS + 100000 WHERE LISTE = 'Betriebsmappe' AND POS > :after_pos;
        UPDATE APP$GLOBALLISTE SET POS = POS - 99999 WHERE LISTE = 'Betriebsmappe' AND POS > 100000 + :after_pos;
        INSERT INTO APP$GLOBALLISTE (LISTE, POS, TEXT, OBJ) VALUES ('Betriebsmappe', :after_pos + 1, :line, 0);
      END
    END
  END
END^
SET TERM ; ^
COMMIT;
