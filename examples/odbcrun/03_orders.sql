begin transaction --script start
insert into orders values (100, 1, '2024-03-01', 120.50);
insert into orders values (101, 3, '2024-03-02', 75.00);
go
insert into orders values (102, 4, '2024-03-04', 210.25);
commit transaction --script stop
go
