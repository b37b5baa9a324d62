[general]
windows=3
[WIN1]
Ref=Q3
Items=99
[WIN1PAN1]
StatItem=Number of Users
[WIN1]
Ref=Q2
[WIN2]
ref=Entire System
Maximized=yes
Items=1
[WIN2PAN1]
statitem=Abandoned Calls
[WIN3]
Ref=nobody
