"""Debian's chromium, headless, driven by chromium-driver through python3-selenium: what the
page's tests in a real browser share."""
import os

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def start(profile, patience):
    """A browser of its own profile at a laptop's size; `patience` the longest a page may take."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage",
                     f"--user-data-dir={profile}"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium's sandbox refuses to run as root
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_window_size(1280, 900)
    driver.set_page_load_timeout(patience)
    return driver


def text_of(driver):
    try:
        return driver.execute_script("return document.body ? document.body.innerText : ''")
    except WebDriverException:
        return ""  # between two pages


def shows(driver, phrase, patience):
    """Whether the page comes to show the phrase, the next page after a click included."""
    try:
        WebDriverWait(driver, patience).until(lambda _: phrase in text_of(driver))
        return True
    except TimeoutException:
        return False


def click(driver, label):
    driver.find_element(By.XPATH, f"//button[normalize-space()='{label}']").click()


def upload(driver, name, path, patience):
    """The file at `path` chosen in the form for the operator's file `name`, and sent."""
    form = WebDriverWait(driver, patience, ignored_exceptions=(WebDriverException,)).until(
        lambda _: driver.find_element(By.CSS_SELECTOR, f"form[action='/files/{name}']"))
    form.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(os.path.abspath(path))
    form.find_element(By.TAG_NAME, "button").click()
