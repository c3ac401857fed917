episode1 = {
    level01 = {
        score = 41230,
        stars = 3,

    },
    level02 = {
        score = 18800,
        stars = 1,

    },

}
total = 60030
