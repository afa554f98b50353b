@echo off
sqlplus %1/%2@%3 %4 @data_dept.sql
sqlplus %1/%2@%3 %4 @data_emp.sql
