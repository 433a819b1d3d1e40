Print "open
