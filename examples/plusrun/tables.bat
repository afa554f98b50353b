@echo off
sqlplus %1/%2@%3 %4 @tables.sql
