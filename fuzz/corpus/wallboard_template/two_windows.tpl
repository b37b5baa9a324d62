[GENERAL]
Windows=2
ApplicationTop=0
ApplicationLeft=0
ApplicationWidth=1024
ApplicationHeight=768
ApplicationMaximized=Yes
FocusedWindow=ACD Queue - [Queue 1]
[END]

[WIN1]
Title=Anne
AbbreviateTitle=No
Top=0
Left=0
Width=300
Height=200
Maximized=No
Minimized=No
MinimizedTop=0
MinimizedLeft=0
MinimizedWidth=0
MinimizedHeight=0
Ref=A1
Name=Anne
Items=1
[END]

[WIN1PAN1]
StatItem=Queue Calls
Top=0
Left=0
Width=300
Height=200
TitleHeight=20
BackGroundColour=12632256
Font=Arial
FontColour=0
AlarmColour=255
AlarmFontColour=0
AlarmThreshold=5
AlarmWarning=Yes
AlarmFlash=No
[END]

[WIN2]
Title=ACD Queue - [Queue 1]
AbbreviateTitle=Yes
Ref=Q1
Items=2
[END]

[WIN2PAN1]
StatItem=Calls Waiting
AlarmThreshold=3725
[END]

[WIN2PAN2]
StatItem=Free Users
Left=-5
[END]
