import "../styles/shared.css";
import "./main.css";
import { sessionReady } from "../api/sessionStore";
import { startPage } from "../shared/startPage";
import { MainApp } from "./MainApp";

void startPage("main", () => <MainApp />, sessionReady);
