begin transaction --script start
insert into customers values (1, 'Alder & Sons', 'Leeds');
insert into customers values (2, 'Birch Ltd', 'York');
go
insert into customers values (3, 'Cedar Works', 'Hull');
go
-- a row the recovery repeated: the key already exists
insert into customers values (2, 'Birch Ltd', 'York');
go
insert into customers values (4, 'Damson Farm', 'Ripon');
commit transaction --script stop
go
