-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: localhost    Database: shop
-- ------------------------------------------------------
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40103 SET TIME_ZONE='+00:00' */;

--
-- Table structure for table `t`
--

DROP TABLE IF EXISTS `t`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8 */;
CREATE TABLE `t` (
  `id` int(11) NOT NULL,
  `label` varchar(40) DEFAULT NULL,
  `price` decimal(10,2) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

LOCK TABLES `t` WRITE;
/*!40000 ALTER TABLE `t` DISABLE KEYS */;
INSERT INTO `t` VALUES (1,'star */ end 1',970.19),(2,'back\\slash 2',666.06),(3,'it\'s 3',840.68),(4,'it\'s 4',374.74),(5,'alpha 5',931.64),(6,'dash -- dash 6',38.11),(7,'back\\slash 7',428.08),(8,'dash -- dash 8',92.70),(9,'back\\slash 9',60.72),(10,'it\'s 10',970.28),(11,'alpha 11',590.74),(12,'back\\slash 12',50.28),(13,'alpha 13',570.17),(14,'hash # sign 14',429.18),(15,'it\'s 15',584.39),(16,'semi;colon 16',105.74),(17,'dash -- dash 17',381.12),(18,'it\'s 18',577.07),(19,'dash -- dash 19',508.87),(20,'back\\slash 20',795.40),(21,'quote \"q\" 21',599.58),(22,'star */ end 22',306.31),(23,'semi;colon 23',715.99),(24,'dash -- dash 24',83.73),(25,'hash # sign 25',537.63),(26,'star */ end 26',746.57),(27,'hash # sign 27',623.09),(28,'it\'s 28',524.53),(29,'semi;colon 29',775.43),(30,'semi;colon 30',955.62),(31,'back\\slash 31',40.85),(32,'it\'s 32',782.71),(33,'star */ end 33',348.88),(34,'star */ end 34',608.63),(35,'quote \"q\" 35',70.11),(36,'hash # sign 36',485.89),(37,'it\'s 37',62.93),(38,'hash # sign 38',662.73),(39,'quote \"q\" 39',291.91),(40,'back\\slash 40',908.85),(41,'star */ end 41',23.59),(42,'star */ end 42',172.78),(43,'it\'s 43',505.07),(44,'dash -- dash 44',786.36),(45,'semi;colon 45',756.31),(46,'back\\slash 46',400.63),(47,'it\'s 47',170.57),(48,'back\\slash 48',562.35),(49,'semi;colon 49',838.55),(50,'hash # sign 50',723.53),(51,'star */ end 51',699.48),(52,'dash -- dash 52',154.10),(53,'semi;colon 53',154.29),(54,'dash -- dash 54',12.62),(55,'semi;colon 55',269.36),(56,'alpha 56',149.53),(57,'star */ end 57',624.72),(58,'star */ end 58',975.16),(59,'alpha 59',467.99),(60,'back\\slash 60',407.51);
INSERT INTO `t` VALUES (61,'back\\slash 61',106.61),(62,'back\\slash 62',63.24),(63,'it\'s 63',213.56),(64,'semi;colon 64',112.43),(65,'alpha 65',104.00),(66,'semi;colon 66',549.12),(67,'star */ end 67',628.03),(68,'it\'s 68',895.26),(69,'back\\slash 69',152.81),(70,'hash # sign 70',978.44),(71,'star */ end 71',485.15),(72,'it\'s 72',869.62),(73,'quote \"q\" 73',491.61),(74,'hash # sign 74',87.18),(75,'it\'s 75',767.43),(76,'hash # sign 76',490.88),(77,'semi;colon 77',528.02),(78,'dash -- dash 78',973.67),(79,'star */ end 79',150.88),(80,'alpha 80',776.67),(81,'hash # sign 81',658.11),(82,'hash # sign 82',530.46),(83,'semi;colon 83',364.98),(84,'dash -- dash 84',545.69),(85,'star */ end 85',651.28),(86,'dash -- dash 86',825.30),(87,'back\\slash 87',757.29),(88,'dash -- dash 88',530.63),(89,'star */ end 89',748.03),(90,'alpha 90',809.35),(91,'quote \"q\" 91',265.24),(92,'star */ end 92',457.92),(93,'star */ end 93',977.46),(94,'it\'s 94',225.13),(95,'dash -- dash 95',481.25),(96,'star */ end 96',209.61),(97,'alpha 97',490.83),(98,'star */ end 98',818.82),(99,'it\'s 99',854.84),(100,'it\'s 100',931.49),(101,'dash -- dash 101',489.22),(102,'back\\slash 102',808.81),(103,'star */ end 103',88.92),(104,'back\\slash 104',474.51),(105,'it\'s 105',742.20),(106,'semi;colon 106',130.03),(107,'semi;colon 107',604.59),(108,'semi;colon 108',626.76),(109,'quote \"q\" 109',673.44),(110,'semi;colon 110',561.70),(111,'semi;colon 111',21.01),(112,'it\'s 112',539.95),(113,'semi;colon 113',444.24),(114,'dash -- dash 114',28.32),(115,'dash -- dash 115',299.64),(116,'dash -- dash 116',782.75),(117,'star */ end 117',265.69),(118,'back\\slash 118',854.16),(119,'alpha 119',931.94),(120,'star */ end 120',919.58);
/*!40000 ALTER TABLE `t` ENABLE KEYS */;
UNLOCK TABLES;

-- Dump completed on 2026-12-31  8:00:00
