-- The application's own account on the server, with only the rights it uses. The caller sets
-- @app_password first; nothing here holds a password.
SET @create = CONCAT('CREATE OR REPLACE USER ''oa_app''@''127.0.0.1'' IDENTIFIED BY ', QUOTE(@app_password));
PREPARE statement FROM @create;
EXECUTE statement;
DEALLOCATE PREPARE statement;
SET @create = CONCAT('CREATE OR REPLACE USER ''oa_app''@''localhost'' IDENTIFIED BY ', QUOTE(@app_password));
PREPARE statement FROM @create;
EXECUTE statement;
DEALLOCATE PREPARE statement;
GRANT SELECT, INSERT, UPDATE ON `qrx4418265_db`.`ravizadu_User` TO 'oa_app'@'127.0.0.1', 'oa_app'@'localhost';
GRANT SELECT ON `qrx4418265_db`.`ravizadu_Appkey` TO 'oa_app'@'127.0.0.1', 'oa_app'@'localhost';
GRANT SELECT ON `qrx4418265_db`.`ravizadu_ad` TO 'oa_app'@'127.0.0.1', 'oa_app'@'localhost';
FLUSH PRIVILEGES;
