/*
  Defects get the modification stamp DM of the other master tables: the defect dialog writes
  "where ID = :OLD_ID and DM is not distinct from :OLD_DM", so when two users edit the same
  defect, the second save is refused with a conflict message instead of silently overwriting
  the first. Rows written before keep DM NULL until their next save.
*/

ALTER TABLE FEHLER ADD DM TIMESTAMP;
