/*
  SP_GET_FEHLERARTEN with the same result, fast on long defect tables: it starts from the
  defect's own FE_ART rows (index on FEHLER_ID) instead of testing every kind against all
  FE_ART rows of that kind. The defect lists call it once per row they show, so its cost no
  longer grows with the number of defects. A kind ticked twice is still named once.
*/

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_GET_FEHLERARTEN (
  FEHLER_ID INTEGER)
RETURNS (
  FEHLERARTEN VARCHAR(4000))
AS
  DECLARE VARIABLE NAME VARCHAR(40);
  DECLARE VARIABLE SORTIERUNG INTEGER;
  DECLARE VARIABLE KIND_ID INTEGER;
BEGIN
  FEHLERARTEN = NULL;
  FOR SELECT TRIM(A.BEZEICHNUNG), A.SORTIERUNG, A.ID
      FROM FE_ART F
      JOIN APP$FEARTEN A ON A.ID = F.FEHLART_ID + 0
      WHERE F.FEHLER_ID = :FEHLER_ID AND F.DD IS NULL
        AND COALESCE(TRIM(A.BEZEICHNUNG), '') <> ''
      GROUP BY A.SORTIERUNG, A.ID, A.BEZEICHNUNG
      ORDER BY A.SORTIERUNG, A.ID
      INTO :NAME, :SORTIERUNG, :KIND_ID
  DO
  BEGIN
    IF (FEHLERARTEN IS NULL) THEN
      FEHLERARTEN = NAME;
    ELSE IF (CHAR_LENGTH(FEHLERARTEN) + 2 + CHAR_LENGTH(NAME) <= 4000) THEN
      FEHLERARTEN = FEHLERARTEN || ', ' || NAME;
  END
  SUSPEND;
END^

SET TERM ; ^
