-- The shop's schema and a few rows, as a site's install script writes them.
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
SET FOREIGN_KEY_CHECKS=0;

DROP TABLE IF EXISTS `customers`;
CREATE TABLE `customers` (
  `id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `name` varchar(120) NOT NULL DEFAULT '',   # shown on invoices
  `email` varchar(190) DEFAULT NULL,         -- unique, see below
  `notes` text,
  PRIMARY KEY (`id`),
  UNIQUE KEY `email` (`email`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

LOCK TABLES `customers` WRITE;
INSERT INTO `customers` VALUES (1,'O\'Brien','ob@example.org','says \"hi\"; twice'),(2,'Zoë','z@example.org',NULL),
(3,'back\\slash','b@example.org','a -- not a comment; and # not either');
UNLOCK TABLES;

/* Orders: one row per order,
   the lines in order_lines ** kept apart */
CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, placed DATETIME, total DECIMAL(10,2));

SELECT o.id, c.name, DATE_FORMAT(o.placed, '%Y-%m-%d') AS day, o.total*1.2 AS gross
  FROM orders o JOIN customers c ON c.id = o.customer_id
 WHERE o.total > 10 --x
   AND o.total < 100 -- the small ones
   AND c.user_id IS NOT NULL
 ORDER BY o.placed DESC;

UPDATE customers SET notes = CONCAT(notes, "; moved") WHERE id=2;#done
DELETE FROM orders WHERE placed < NOW() - INTERVAL 1 YEAR
