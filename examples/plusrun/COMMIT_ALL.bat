@echo off
rem Loads the recovered schema: tables first, then their rows.
call tables.bat %1 %2 %3 %4
call data.bat %1 %2 %3 %4
