-- Shared order stores for several packing stations: databases named oa_orders*, utf8mb4 and compared byte
-- for byte, with the rights the application's user needs to keep their schema. The keyword index uses the
-- Mroonga engine (Debian package mariadb-plugin-mroonga), installed by the caller.
CREATE DATABASE IF NOT EXISTS `oa_orders` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, DROP, CREATE VIEW, SHOW VIEW, TRIGGER,
    CREATE TEMPORARY TABLES ON `oa\_orders%`.* TO 'oa_app'@'127.0.0.1', 'oa_app'@'localhost';
FLUSH PRIVILEGES;
