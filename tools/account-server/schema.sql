-- The account server: user accounts, the application's platform credentials and banner ads.
CREATE DATABASE IF NOT EXISTS `qrx4418265_db` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
USE `qrx4418265_db`;

CREATE TABLE IF NOT EXISTS `ravizadu_User` (
    `ID` INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    `username` VARCHAR(64) NOT NULL,
    -- pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>; older rows hold the reversible cipher form.
    `password` VARCHAR(255) NOT NULL DEFAULT '',
    `uid` VARCHAR(64) NOT NULL DEFAULT '',
    `aliId` VARCHAR(64) NOT NULL DEFAULT '',
    `resource_owner` VARCHAR(64) NOT NULL DEFAULT '',
    `memberId` VARCHAR(64) NOT NULL DEFAULT '',
    `RefreshToken` VARCHAR(255) NOT NULL DEFAULT '',
    UNIQUE KEY `username` (`username`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS `ravizadu_Appkey` (
    `ID` INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    `Type` VARCHAR(32) NOT NULL,
    `AppKey` VARCHAR(255) NOT NULL,     -- enciphered with the row's Key
    `AppSecret` VARCHAR(255) NOT NULL,  -- enciphered with the row's Key
    `URL` VARCHAR(255) NOT NULL,        -- the OAuth redirect address registered for the application
    `Key` VARCHAR(64) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS `ravizadu_ad` (
    `ID` INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    `pic1` VARCHAR(255) NOT NULL,
    `url` VARCHAR(255) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;
