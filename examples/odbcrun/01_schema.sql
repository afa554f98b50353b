begin transaction --script start
create table customers (
    id int primary key,
    name varchar(40) not null,
    city varchar(40)
);
go
create table orders (
    id int primary key,
    customer_id int not null references customers (id),
    placed date not null,
    total numeric(10, 2) not null
);
go
create table order_lines (
    order_id int not null,
    line int not null,
    item varchar(40) not null,
    quantity int not null
);
commit transaction --script stop
go
