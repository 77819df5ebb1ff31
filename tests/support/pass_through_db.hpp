#pragma once
// A storage that hands everything on to another: tests derive from it to watch or break one step.

#include "db.hpp"

class PassThroughDb : public web::Db {
public:
    explicit PassThroughDb(web::Db& inner) : inner_(inner) {}
    void exec(const std::string& sql, const std::vector<web::Param>& params) override { inner_.exec(sql, params); }
    std::vector<web::Row> query(const std::string& sql, const std::vector<web::Param>& params) override {
        return inner_.query(sql, params);
    }
    void transaction(const std::function<void()>& work) override { inner_.transaction(work); }
    void bookkeeping(const std::function<void()>& work) override { inner_.bookkeeping(work); }

protected:
    web::Db& inner_;
};
