title = "a \"quoted\" name\\path\n\ttab\001\127"
empty = {

}
list = {
    1,2.5,-3e+10,1/0,-1/0,0/0,true,"x"
}
mixed = {
    [1] = "one",
    [2.5] = "half",
    [true] = false,
    ["not a name"] = 7,
    ["end"] = "reserved",
    n = {
        {
            1,2
        },{
            3
        }
    },

}
